/*
 * Converts between QColor and a number with red in the lowest byte; alpha is not kept.
 */
#include "charts/plot/ColourValue.h"

QColor colourFromValue(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

uint32_t colourValue(const QColor &colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}
