#pragma once

// One point of a curve as the outside sees it: a null point is a gap (a missing
// reading) and has Y 0.
struct ChartPoint {
    double x = 0;
    double y = 0;
    bool isNull = false;
};
