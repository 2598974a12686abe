#pragma once

#include <cstdint>

// The colour (0x00BBGGRR) a new curve takes when the file it comes from names
// none: the colours of the chart's palette in turn, by the curve's position.
uint32_t paletteColour(int seriesIndex);
