#pragma once

#include "charts/export/VectorPicture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class ChartView;
class QCPPainter;

// The chart of a view as it is displayed (its series, axes, zoom and legend,
// and its 3D look when it has one), drawn at any size onto a picture. The view
// need not be shown. PDF and SVG hold the 3D look as a picture; EPS and VML,
// which hold vectors alone, the flat chart.
namespace ChartRender {

// Draws onto an active painter, the chart filling size (in the painter's units).
void draw(ChartView &view, QCPPainter &painter, QSize size, bool vectors);
QImage image(ChartView &view, QSize size);
VectorPicture vectors(ChartView &view, QSize size);
QByteArray pdf(ChartView &view, QSize size);
QByteArray svg(ChartView &view, QSize size);

} // namespace ChartRender
