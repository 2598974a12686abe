#include "app/GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

GradientPanel::GradientPanel(const QColor &start, const QColor &end, QWidget *parent)
    : QWidget(parent), startColour(start), endColour(end)
{
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, startColour);
    gradient.setColorAt(1, endColour);
    painter.fillRect(rect(), gradient);
}
