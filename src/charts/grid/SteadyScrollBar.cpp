/*
 * Remembers in paintEvent what the bar looked like and drops a range change that leaves this look
 * as it is.
 */
#include "charts/grid/SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::currentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return Look{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // The new range is already set here, so currentLook() shows what a repaint would draw. Before
    // the first paint there is nothing to compare with; value and step changes pass through.
    if (change == SliderRangeChange && paintedOnce && currentLook() == painted)
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    painted = currentLook();
    paintedOnce = true;
    QScrollBar::paintEvent(event);
}
