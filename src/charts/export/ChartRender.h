#pragma once

#include "charts/export/VectorPicture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class ChartView;
class QCPPainter;

// The chart of a view as it is displayed (its series, axes, zoom and legend),
// drawn at any size onto a picture. The view need not be shown.
namespace ChartRender {

// Draws onto an active painter, the chart filling size (in the painter's units).
void draw(ChartView &view, QCPPainter &painter, QSize size, bool vectors);
QImage image(ChartView &view, QSize size);
VectorPicture vectors(ChartView &view, QSize size);
QByteArray pdf(ChartView &view, QSize size);
QByteArray svg(ChartView &view, QSize size);

} // namespace ChartRender
