#include "PollStats.h"

#include <algorithm>
#include <cmath>

PollStats pollStats(const std::vector<double> &startsMs, double intervalMs)
{
    PollStats stats;
    stats.polls = startsMs.size();
    if (startsMs.size() < 2)
        return stats;
    std::vector<double> deviations;
    deviations.reserve(startsMs.size() - 1);
    for (size_t i = 1; i < startsMs.size(); ++i)
        deviations.push_back(std::fabs(startsMs[i] - startsMs[i - 1] - intervalMs));
    const double spanMs = startsMs.back() - startsMs.front();
    stats.meanErrorMs = spanMs / double(startsMs.size() - 1) - intervalMs;
    std::sort(deviations.begin(), deviations.end());
    stats.p99JitterMs = deviations[std::min(deviations.size() - 1, size_t(std::ceil(0.99 * double(deviations.size()))) - 1)];
    return stats;
}
