#pragma once

#include <QColor>
#include <QWidget>

// A panel filled with a left-to-right colour gradient (the top bar's background).
class GradientPanel : public QWidget {
    Q_OBJECT

public:
    GradientPanel(const QColor &startColour, const QColor &endColour, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor startColour;
    QColor endColour;
};
