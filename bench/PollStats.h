#pragma once

#include <cstddef>
#include <vector>

// How well polls kept their interval, from the start times of the polls in
// milliseconds. Several runs (of one channel or of several at the same interval)
// are pooled: periods are taken within each run, never across two.
struct PollStats {
    size_t polls = 0;
    size_t periods = 0;
    // Mean period less the interval, from each run's second poll on (the first
    // anchors the grid): a schedule that drifts shows here.
    double meanErrorMs = 0;
    // 99th percentile of |period - interval|.
    double p99JitterMs = 0;
    // How late each poll came behind its grid point (the run's first poll + n x
    // interval): median and 99th percentile. The time from a due time to the request.
    double medianLatenessMs = 0;
    double p99LatenessMs = 0;
    // The share of polls more than 1 ms late, in percent.
    double lateOver1MsPercent = 0;
};

PollStats pollStats(const std::vector<double> &startsMs, double intervalMs);
PollStats pollStats(const std::vector<std::vector<double>> &runs, double intervalMs);
