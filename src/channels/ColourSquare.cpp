#include "ColourSquare.h"

#include <QPalette>

ColourSquare::ColourSquare(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(22, 22);
    setAutoFillBackground(true);
    SetColour(0);
}

void ColourSquare::SetColour(uint32_t value)
{
    colour = value & 0x00FFFFFFu;
    QPalette shown = palette();
    shown.setColor(QPalette::Window, ToQColor(colour));
    setPalette(shown);
}

QColor ColourSquare::ToQColor(uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

uint32_t ColourSquare::FromQColor(const QColor &value)
{
    return uint32_t(value.red()) | (uint32_t(value.green()) << 8) | (uint32_t(value.blue()) << 16);
}
