#pragma once

#include "charts/logs/LogFileLoad.h"

#include <vector>

// The data logs of a run of files that belong to one curve, joined where they
// are read: a run reaches the chart as one file's points do, in one storage the
// chart takes over without a copy, instead of being copied file by file by the
// window. Breaks between the files as the chart would (DataLogCurve::breaksBefore).
class RunCurve {
public:
    // Takes the points of a readable data log that starts the run or continues
    // its channel; the log keeps everything else (its damaged lines are told
    // with it, not with the run). False leaves the log as it was.
    bool absorb(LoadedLog &log);
    int files() const { return int(fileEnds.size()); }
    // Sums the run's points up for the chart (CurvePoints::sumUp), where it was read.
    void sumUp();
    // The run's first `files` files as one data log; the run is empty after.
    LoadedLog take(int files);

private:
    LoadedLog run;
    std::vector<size_t> fileEnds; // points of the run up to the end of each file
};
