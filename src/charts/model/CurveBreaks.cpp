/*
 * Gathers a log's forward steps, finds their median and derives from it the longest step to
 * bridge.
 */
#include "charts/model/CurveBreaks.h"

#include <algorithm>

namespace CurveBreaks {

void addSteps(std::span<const double> x, std::vector<double> &steps)
{
    // X of 1, 2, 2, 5, 4 adds the steps 1 and 3.
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] > x[i - 1])
            steps.push_back(x[i] - x[i - 1]);
}

double median(std::vector<double> &steps)
{
    if (steps.empty())
        return 0;
    // An even number gives the upper middle: 3 for 1, 2, 3, 10.
    const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

double longestBridge(double readInterval, double typicalStep)
{
    return IntervalsBridged * std::max(readInterval, typicalStep);
}

} // namespace CurveBreaks
