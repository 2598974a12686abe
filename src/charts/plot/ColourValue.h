#pragma once

#include <QColor>

#include <cstdint>

// Colours as the channel files and conf.ini keep them: a colour value 0x00BBGGRR.

QColor colourFromValue(uint32_t colour);
// The inverse of colourFromValue.
uint32_t colourValue(const QColor &colour);
