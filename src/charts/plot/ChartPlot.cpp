#include "charts/plot/ChartPlot.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

class BackdropBuffer final : public QCPPaintBufferPixmap {
public:
    explicit BackdropBuffer(const ChartPlot *plot)
        : QCPPaintBufferPixmap(plot->viewport().size(), plot->bufferDevicePixelRatio()), plot(plot)
    {
        clear(Qt::transparent);
    }

    void clear(const QColor &colour) override
    {
        QCPPaintBufferPixmap::clear(isOpaque(plot->backgroundBrush()) ? plot->backgroundBrush().color() : colour);
    }

    static bool isOpaque(const QBrush &brush)
    {
        return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
    }

private:
    const ChartPlot *plot;
};

} // namespace

ChartPlot::ChartPlot(QWidget *parent) : QCustomPlot(parent)
{
    // The base constructor's first replot made the usual buffers; the next one
    // keeps this bottom buffer and adds others only for buffered layers.
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(new BackdropBuffer(this)));
    QCPLayer *overlay = layer(QStringLiteral("overlay"));
    overlay->setMode(QCPLayer::lmLogical);
    connect(selectionRect(), &QCPSelectionRect::started, this, [overlay] { overlay->setMode(QCPLayer::lmBuffered); });
    connect(selectionRect(), &QCPSelectionRect::accepted, this, [overlay] { overlay->setMode(QCPLayer::lmLogical); });
    connect(selectionRect(), &QCPSelectionRect::canceled, this, [overlay] { overlay->setMode(QCPLayer::lmLogical); });
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        if (backgroundInBuffer())
            leaveOutRepeatedFill();
    });
    connect(this, &QCustomPlot::afterReplot, this, &ChartPlot::restoreFill);
}

void ChartPlot::redraw()
{
    if (!drawsOnWidget()) {
        replot(rpQueuedRefresh);
        return;
    }
    QCustomPlot::updateLayout();
    laidOutForPaint = true;
    update();
}

void ChartPlot::updateLayout()
{
    // The paint that follows a redraw() uses the layout made there; any other
    // layout (a replot, a picture at another size) is made afresh, and the next
    // paint lays the plot out again.
    if (paintingOnWidget && laidOutForPaint)
        return;
    laidOutForPaint = false;
    QCustomPlot::updateLayout();
}

void ChartPlot::leaveOutRepeatedFill()
{
    if (layerCount() == 0)
        return;
    // Only a rectangle drawn first: the buffer holds nothing but the background under it.
    const QList<QCPLayerable *> bottom = layer(0)->children();
    auto *rect = bottom.isEmpty() ? nullptr : qobject_cast<QCPAxisRect *>(bottom.first());
    if (!rect || rect->backgroundBrush() != mBackgroundBrush)
        return;
    rect->setBackground(QBrush(Qt::NoBrush));
    unfilledAxisRect = rect;
}

void ChartPlot::restoreFill()
{
    if (unfilledAxisRect)
        unfilledAxisRect->setBackground(mBackgroundBrush);
    unfilledAxisRect = nullptr;
}

void ChartPlot::toPainterOverBackground(QCPPainter *painter, int width, int height)
{
    const QBrush background = mBackgroundBrush;
    mBackgroundBrush = QBrush(Qt::NoBrush);
    toPainter(painter, width, height);
    mBackgroundBrush = background;
}

bool ChartPlot::backgroundInBuffer() const
{
    return BackdropBuffer::isOpaque(mBackgroundBrush) && mBackgroundPixmap.isNull() && viewport() == rect() &&
           !mPaintBuffers.isEmpty() && dynamic_cast<const BackdropBuffer *>(mPaintBuffers.first().data());
}

bool ChartPlot::drawsOnWidget() const
{
    if (!BackdropBuffer::isOpaque(mBackgroundBrush) || !mBackgroundPixmap.isNull() || viewport() != rect() || openGl())
        return false;
    return std::none_of(mLayers.cbegin(), mLayers.cend(),
                        [](const QCPLayer *layer) { return layer->mode() == QCPLayer::lmBuffered; });
}

void ChartPlot::drawOnWidget()
{
    QElapsedTimer clock;
    clock.start();
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    // As a fresh paint buffer starts: a widget's painter takes the widget's font and colours.
    painter.setPen(QPen());
    painter.setBrush(Qt::NoBrush);
    painter.setFont(QFont());
    painter.fillRect(rect(), mBackgroundBrush);
    leaveOutRepeatedFill();
    paintingOnWidget = true;
    draw(&painter);
    paintingOnWidget = false;
    restoreFill();
    laidOutForPaint = false;
    paintMs = double(clock.nsecsElapsed()) / 1e6;
}

void ChartPlot::paintEvent(QPaintEvent *event)
{
    if (drawsOnWidget()) {
        drawOnWidget();
        return;
    }
    if (!backgroundInBuffer()) {
        QCustomPlot::paintEvent(event);
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : std::as_const(mPaintBuffers))
        buffer->draw(&painter);
}
