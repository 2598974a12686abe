#pragma once

#include <span>
#include <vector>

// Where a curve rebuilt from a log breaks, as a live curve does: a log keeps
// no trace of a stop or an outage but the time it left without a reading. A
// step of more than three read intervals between two points is not bridged.
// A log does not store the interval; the channel's is used where it is known,
// and the log's typical step (the median of its steps) where that is longer,
// so that a log written at a slower interval than the channel's now does not
// fall apart into single points.
namespace CurveBreaks {

// The read intervals a curve bridges without a value.
inline constexpr double IntervalsBridged = 3;

// The steps between successive X values that go forward, appended to steps.
void addSteps(std::span<const double> x, std::vector<double> &steps);
// The median of steps (which it reorders); 0 when there is none.
double median(std::vector<double> &steps);
// The longest step a curve bridges (in the unit of its arguments), from the
// read interval (0 when not known) and the typical step; 0: nothing is known,
// every step is bridged.
double longestBridge(double readInterval, double typicalStep);
// True when the line from previousX to x is to be broken.
inline bool breaksBetween(double previousX, double x, double longest)
{
    return longest > 0 && x - previousX > longest;
}

} // namespace CurveBreaks
