#pragma once

#include <cstddef>
#include <vector>

// How well a run of polls kept its interval, from the start times of its polls
// in milliseconds.
struct PollStats {
    size_t polls = 0;
    // Mean period less the interval: a schedule that drifts shows here.
    double meanErrorMs = 0;
    // 99th percentile of |period - interval|.
    double p99JitterMs = 0;
};

PollStats pollStats(const std::vector<double> &startsMs, double intervalMs);
