#pragma once

#include <cstdint>

// The colours a channel is charted in, as colour values (0x00BBGGRR, the form the
// channel file stores): its curve, in every graph window that draws it, and the
// background, grid and axes of its own graph window.
struct ChartColours {
    uint32_t point = 0;
    uint32_t background = 0;
    uint32_t grid = 0;
    uint32_t axis = 0;

    bool operator==(const ChartColours &other) const = default;
};
