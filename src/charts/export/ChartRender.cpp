#include "charts/export/ChartRender.h"

#include "charts/export/VectorRecorder.h"
#include "charts/plot/ChartView.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace {

// A document holds the chart's vectors; its 3D look is a picture (the box is
// drawn pixel by pixel, from the plot's picture).
void drawDocument(ChartView &view, QCPPainter &painter, QSize size)
{
    if (view.is3D())
        painter.drawImage(QRect(QPoint(0, 0), size), view.perspectivePicture(size));
    else
        ChartRender::draw(view, painter, size, true);
}

} // namespace

namespace ChartRender {

void draw(ChartView &view, QCPPainter &painter, QSize size, bool asVectors)
{
    // The plot takes the model's latest points and scales its automatic axes first.
    view.replotNow();
    if (asVectors)
        painter.setMode(QCPPainter::pmVectorized);
    view.plot()->toPainter(&painter, size.width(), size.height());
}

QImage image(ChartView &view, QSize size)
{
    if (view.is3D())
        return view.perspectivePicture(size);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(view.plot()->axisRect()->backgroundBrush().color());
    QCPPainter painter(&picture);
    draw(view, painter, size, false);
    painter.end();
    return picture;
}

VectorPicture vectors(ChartView &view, QSize size)
{
    VectorRecorder recorder(size);
    QCPPainter painter(&recorder);
    draw(view, painter, size, true);
    painter.end();
    return recorder.picture();
}

QByteArray pdf(ChartView &view, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        constexpr int Dpi = 96;
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setTitle(QStringLiteral("Chart"));
        writer.setResolution(Dpi);
        writer.setPageSize(QPageSize(QSizeF(size) * 72.0 / Dpi, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QCPPainter painter(&writer);
        drawDocument(view, painter, size);
        painter.end();
    }
    return bytes;
}

QByteArray svg(ChartView &view, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(96);
    generator.setTitle(QStringLiteral("Chart"));
    generator.setDescription(QStringLiteral("Written by Kestrova"));
    QCPPainter painter(&generator);
    drawDocument(view, painter, size);
    painter.end();
    return bytes;
}

} // namespace ChartRender
