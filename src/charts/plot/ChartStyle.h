#pragma once

#include <cstdint>

class ChartView;

// The desired left-axis increment for a value-format index (the number of
// decimals): 1 -> 0.1 ... 4 -> 0.0001; every other index -> 1.
double axisIncrement(int formatIndex);

// A channel's chart look: background, axis lines, grid, left-axis value format
// and increment; labels and the zoom rectangle in black on a white
// background, otherwise in white. A format index outside 0..6 leaves the
// left axis in its general number format.
void applyChartStyle(ChartView &view, uint32_t backgroundColour, uint32_t gridColour, uint32_t axisColour,
                     int formatIndex);
