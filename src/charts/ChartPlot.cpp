#include "ChartPlot.h"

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
    connect(this, &QCustomPlot::beforeReplot, this, &ChartPlot::leaveOutRepeatedFill);
    connect(this, &QCustomPlot::afterReplot, this, &ChartPlot::restoreFill);
}

void ChartPlot::leaveOutRepeatedFill()
{
    if (!backgroundInBuffer() || layerCount() == 0)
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

bool ChartPlot::backgroundInBuffer() const
{
    return BackdropBuffer::isOpaque(mBackgroundBrush) && mBackgroundPixmap.isNull() && viewport() == rect() &&
           !mPaintBuffers.isEmpty() && dynamic_cast<const BackdropBuffer *>(mPaintBuffers.first().data());
}

void ChartPlot::paintEvent(QPaintEvent *event)
{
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
