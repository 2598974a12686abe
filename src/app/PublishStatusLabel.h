#pragma once

#include "acquisition/publish/PublishStatus.h"

#include <QLabel>

// The status bar's last panel: where publishing to the broker stands and how
// many values wait in the queue. Hidden while publishing is off.
class PublishStatusLabel : public QLabel {
    Q_OBJECT

public:
    explicit PublishStatusLabel(QWidget *parent = nullptr);

    void showStatus(const PublishStatus &status);
};
