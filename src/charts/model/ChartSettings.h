#pragma once

#include "charts/model/ZoomWindow.h"

#include <QString>

#include <cstdint>

// What a chart file keeps of a chart besides its series: its colours, the
// value axis' title, decimals and increment, the time axis' format, the
// legend and the visible window. Colours are 0x00BBGGRR like the channel file's.
struct ChartSettings {
    uint32_t backgroundColour = 0x000000;
    uint32_t axisColour = 0xFFFFFF;
    uint32_t gridColour = 0x004000;
    uint32_t labelColour = 0xFFFFFF;
    QString leftAxisTitle;
    // Fixed decimals of the value-axis labels; -1: general number format; -2:
    // whole numbers in digit groups ("#,#").
    int leftAxisDecimals = 0;
    double leftAxisIncrement = 1;
    QString bottomAxisDateTimeFormat;
    bool legendVisible = true;
    ZoomWindow zoom;
    bool leftAxisAutomatic = true;
    bool bottomAxisAutomatic = true;

    bool operator==(const ChartSettings &other) const = default;
};
