/*
 * Watches the plot's events and turns a drag into shifts of both axis ranges. A press stores the
 * pointer position and both ranges, each move computes new ranges from these, and the release of
 * the same button ends the drag. Events used for panning are consumed, so the plot does not handle
 * them as well.
 */
#include "charts/plot/PlotPanning.h"

#include <QMouseEvent>

#include <utility>

// The plot is also the parent, so it deletes this object with itself.
PlotPanning::PlotPanning(QCustomPlot *plot, std::function<void()> redraw)
    : QObject(plot), plot(plot), redraw(std::move(redraw))
{
    plot->installEventFilter(this);
}

bool PlotPanning::pansWith(Qt::MouseButton button)
{
    return button == Qt::RightButton || button == Qt::MiddleButton;
}

bool PlotPanning::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click and must be able to start a drag
    // too.
    case QEvent::MouseButtonDblClick:
        return begin(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        if (!panning)
            return false;
        follow(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        // While panning, the release of another button is swallowed without ending the drag.
        if (!panning || static_cast<QMouseEvent *>(event)->button() != button)
            return panning;
        end();
        return true;
    // The release may never arrive here after these, so the drag ends now; the plot still gets the
    // event.
    case QEvent::FocusOut:
    case QEvent::Hide:
        if (panning)
            end();
        return false;
    default:
        return false;
    }
}

bool PlotPanning::begin(const QMouseEvent *event)
{
    if (panning)
        return true; // a second button while panning changes nothing
    const QPoint position = event->position().toPoint();
    if (!pansWith(event->button()) || !plot->axisRect()->rect().contains(position))
        return false;
    panning = true;
    button = event->button();
    start = position;
    startBottom = plot->xAxis->range();
    startLeft = plot->yAxis->range();
    plot->setCursor(Qt::ClosedHandCursor);
    return true;
}

void PlotPanning::follow(const QPoint &position)
{
    const QRect area = plot->axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // The point under the pointer at the press stays under it.
    const double shiftX = (start.x() - position.x()) * startBottom.size() / area.width();
    // Pixels count downwards but values upwards, hence the opposite sign.
    const double shiftY = (position.y() - start.y()) * startLeft.size() / area.height();
    plot->xAxis->setRange(startBottom.lower + shiftX, startBottom.upper + shiftX);
    plot->yAxis->setRange(startLeft.lower + shiftY, startLeft.upper + shiftY);
    if (redraw)
        redraw();
}

void PlotPanning::end()
{
    panning = false;
    button = Qt::NoButton;
    plot->unsetCursor();
}
