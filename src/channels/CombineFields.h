#pragma once

#include "config/PortCombining.h"

#include <QWidget>

class QCheckBox;
class QSpinBox;

// The combined reads of the port dialogs: "Combine neighbouring reads" and
// "at most N registers per request" (1 to 125; a coil read carries 16 coils per
// register, at most 2000), the count usable only while combining is on.
class CombineFields : public QWidget {
    Q_OBJECT

public:
    explicit CombineFields(QWidget *parent = nullptr);

    void setCombining(const PortCombining &combining);
    PortCombining combining() const;
    // The operator changed a field since the last setCombining.
    bool isEdited() const { return edited; }

    QCheckBox *combineCheck = nullptr;
    QSpinBox *limitSpin = nullptr;

private:
    bool edited = false;
};
