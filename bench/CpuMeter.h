#pragma once

#include <cstdint>

// CPU time spent against wall time, for the whole process or for the calling
// thread, from the moment of construction (or restart()).
class CpuMeter {
public:
    enum class Scope { Process, CallingThread };

    explicit CpuMeter(Scope scope);
    void restart();
    // CPU time used since the start, in percent of one core over the wall time passed.
    double percentOfCore() const;
    double wallSeconds() const;

private:
    int64_t cpuNs() const;

    Scope scope;
    int64_t cpuStart = 0;
    int64_t wallStart = 0;
};
