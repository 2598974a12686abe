#include "TCheckLegendItem.h"

namespace {
constexpr int kGap = 5;
}

TCheckLegendItem::TCheckLegendItem(QCPLegend *legend, int seriesIndex)
    : QCPAbstractLegendItem(legend), seriesIndex(seriesIndex)
{
    setSelectable(false);
}

int TCheckLegendItem::BoxSize() const
{
    return QFontMetrics(mFont).ascent();
}

QRect TCheckLegendItem::CheckBoxRect() const
{
    const int box = BoxSize();
    return QRect(mRect.left(), mRect.center().y() - box / 2, box, box);
}

void TCheckLegendItem::draw(QCPPainter *painter)
{
    const QRect box = CheckBoxRect();
    painter->setAntialiasing(true);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    if (checked) {
        QPen tick(Qt::black, 2);
        painter->setPen(tick);
        const QPointF a(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
        const QPointF c(box.left() + box.width() * 0.82, box.top() + box.height() * 0.22);
        painter->drawLine(a, b);
        painter->drawLine(b, c);
    }
    painter->setFont(mFont);
    painter->setPen(mTextColor);
    const QRect textRect(box.right() + kGap, mRect.top(), mRect.right() - box.right() - kGap, mRect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

QSize TCheckLegendItem::minimumOuterSizeHint() const
{
    const QFontMetrics metrics(mFont);
    const QSize inner(BoxSize() + kGap + metrics.horizontalAdvance(text), std::max(BoxSize(), metrics.height()));
    return inner + QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
}
