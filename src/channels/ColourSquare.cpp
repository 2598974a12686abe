#include "channels/ColourSquare.h"

#include <QPalette>

ColourSquare::ColourSquare(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(22, 22);
    setAutoFillBackground(true);
    setColour(0);
}

void ColourSquare::setColour(uint32_t value)
{
    m_colour = value & 0x00FFFFFFu;
    QPalette shown = palette();
    shown.setColor(QPalette::Window, toQColor(m_colour));
    setPalette(shown);
}

QColor ColourSquare::toQColor(uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

uint32_t ColourSquare::fromQColor(const QColor &value)
{
    return uint32_t(value.red()) | (uint32_t(value.green()) << 8) | (uint32_t(value.blue()) << 16);
}
