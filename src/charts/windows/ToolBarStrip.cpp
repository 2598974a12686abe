#include "charts/windows/ToolBarStrip.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

ToolBarStrip::ToolBarStrip(QWidget *bar, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("toolBarStrip"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setWidgetResizable(true);
    setWidget(bar);
    fitHeight();
}

void ToolBarStrip::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fitHeight();
}

// As high as the bar, and the scroll bar below it while the buttons do not fit.
void ToolBarStrip::fitHeight()
{
    const bool scrolls = widget()->minimumSizeHint().width() > width();
    const int barHeight = std::max(widget()->minimumHeight(), widget()->minimumSizeHint().height());
    setFixedHeight(barHeight + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
}
