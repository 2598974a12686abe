#include "bench/PollStats.h"

#include <algorithm>
#include <cmath>

namespace {

// The value below which `share` of the sorted values lie.
double percentile(const std::vector<double> &sorted, double share)
{
    if (sorted.empty())
        return 0;
    const size_t rank = size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
}

} // namespace

PollStats pollStats(const std::vector<double> &startsMs, double intervalMs)
{
    return pollStats(std::vector<std::vector<double>>{startsMs}, intervalMs);
}

PollStats pollStats(const std::vector<std::vector<double>> &runs, double intervalMs)
{
    PollStats stats;
    std::vector<double> deviations;
    std::vector<double> lateness;
    double steadySpanMs = 0;
    size_t steadyPeriods = 0;
    for (const std::vector<double> &starts : runs) {
        stats.polls += starts.size();
        if (starts.size() < 2)
            continue;
        stats.periods += starts.size() - 1;
        // The first poll anchors the grid and is the one poll never late, so the
        // first period is longer by a poll's mean lateness: a short run would show
        // that as drift. The mean is taken from the second poll on.
        if (starts.size() >= 3) {
            steadySpanMs += starts.back() - starts[1];
            steadyPeriods += starts.size() - 2;
        }
        for (size_t i = 1; i < starts.size(); ++i) {
            deviations.push_back(std::fabs(starts[i] - starts[i - 1] - intervalMs));
            // Grid points a late poll passed are dropped, so the point a poll was
            // made for is the last one before it (a microsecond early still counts).
            const double sinceFirst = starts[i] - starts.front();
            const double point = intervalMs > 0 ? std::floor((sinceFirst + 0.001) / intervalMs) * intervalMs : 0;
            lateness.push_back(sinceFirst - point);
        }
    }
    if (stats.periods == 0)
        return stats;
    if (steadyPeriods > 0)
        stats.meanErrorMs = steadySpanMs / double(steadyPeriods) - intervalMs;
    std::sort(deviations.begin(), deviations.end());
    std::sort(lateness.begin(), lateness.end());
    stats.p99JitterMs = percentile(deviations, 0.99);
    stats.medianLatenessMs = percentile(lateness, 0.5);
    stats.p99LatenessMs = percentile(lateness, 0.99);
    const auto onTime = std::upper_bound(lateness.begin(), lateness.end(), 1.0);
    stats.lateOver1MsPercent = 100.0 * double(lateness.end() - onTime) / double(lateness.size());
    return stats;
}
