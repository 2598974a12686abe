#include "TGradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

TGradientPanel::TGradientPanel(const QColor &start, const QColor &end, QWidget *parent)
    : QWidget(parent), startColour(start), endColour(end)
{
}

void TGradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, startColour);
    gradient.setColorAt(1, endColour);
    painter.fillRect(rect(), gradient);
}
