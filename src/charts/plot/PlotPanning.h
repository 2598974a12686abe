#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

#include <qcustomplot.h>

// Moves a plot's window with the mouse: pressed with the right (or middle) button
// inside the axes, the chart follows the pointer on both axes until the button is
// let go. The left button stays with the zoom rectangle.
class PlotPanning : public QObject {
    Q_OBJECT

public:
    // `redraw` is asked for a new picture after each step.
    PlotPanning(QCustomPlot *plot, std::function<void()> redraw);

    bool isPanning() const { return panning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool pansWith(Qt::MouseButton button);
    bool begin(const QMouseEvent *event);
    void follow(const QPoint &position);
    void end();

    QCustomPlot *plot = nullptr;
    std::function<void()> redraw;
    bool panning = false;
    Qt::MouseButton button = Qt::NoButton;
    QPoint start;
    QCPRange startBottom;
    QCPRange startLeft;
};
