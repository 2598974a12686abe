/*
 * Draws one legend entry, a check box followed by the curve's text, and tells the legend how much
 * room it needs. Sizes derive from the font's ascent, height and text width, which measures()
 * keeps between redraws. The box rectangle used for drawing is also the one given to callers, so
 * both agree on where the box is.
 */
#include "charts/plot/CheckLegendItem.h"

namespace {
constexpr int Gap = 5;

// Light curve colours (yellow, cyan, white) vanish on the pale legend; such a
// text gets a dark rim so it stays readable in its own colour.
bool needsRim(const QColor &colour)
{
    // Weighted brightness from 0 to 1: yellow gives 0.299 + 0.587 = 0.886 and gets a rim, pure red
    // gives 0.299 and gets none.
    const double luminance = 0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF();
    return luminance > 0.55;
}
} // namespace

CheckLegendItem::CheckLegendItem(QCPLegend *legend, int seriesIndex)
    : QCPAbstractLegendItem(legend), m_seriesIndex(seriesIndex)
{
    setSelectable(false);
}

const CheckLegendItem::Measures &CheckLegendItem::measures() const
{
    // The flag forces the first measuring, since an empty text and default font could already
    // equal the blank record.
    if (!measuredOnce || measured.text != m_text || measured.font != mFont) {
        const QFontMetrics metrics(mFont);
        measured = Measures{mFont, m_text, metrics.ascent(), metrics.height(), metrics.horizontalAdvance(m_text)};
        measuredOnce = true;
    }
    return measured;
}

int CheckLegendItem::boxSize() const
{
    return measures().ascent;
}

QRect CheckLegendItem::checkBoxRect() const
{
    const int box = boxSize();
    // As tall as the font's ascent and centred on the entry's height, so it lines up with the
    // vertically centred text.
    return QRect(mRect.left(), mRect.center().y() - box / 2, box, box);
}

void CheckLegendItem::draw(QCPPainter *painter)
{
    const QRect box = checkBoxRect();
    painter->setAntialiasing(true);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    if (m_checked) {
        QPen tick(Qt::black, 2);
        painter->setPen(tick);
        // The tick's corners are fractions of the box, so it scales with the font.
        const QPointF a(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
        const QPointF c(box.left() + box.width() * 0.82, box.top() + box.height() * 0.22);
        painter->drawLine(a, b);
        painter->drawLine(b, c);
    }
    painter->setFont(mFont);
    const QRect textRect(box.right() + Gap, mRect.top(), mRect.right() - box.right() - Gap, mRect.height());
    if (needsRim(mTextColor)) {
        painter->setPen(QColor(40, 40, 40));
        // The text is drawn four times, one pixel off in each direction, and then once in its own
        // colour on top; the reverse order would cover the curve's colour.
        for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            painter->drawText(textRect.translated(offset), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
    painter->setPen(mTextColor);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

QSize CheckLegendItem::minimumOuterSizeHint() const
{
    const Measures &sizes = measures();
    // One pixel more on each side for the rim of light texts.
    const QSize inner(sizes.ascent + Gap + sizes.textWidth + 2, std::max(sizes.ascent, sizes.height) + 2);
    // With ascent 10, height 13 and text width 50 the inner size is 10 + 5 + 50 + 2 = 67 by 13 + 2
    // = 15, before the margins.
    return inner + QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
}
