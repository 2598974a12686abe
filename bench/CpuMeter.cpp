#include "bench/CpuMeter.h"

#include <ctime>

namespace {

int64_t clockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

CpuMeter::CpuMeter(Scope meterScope) : scope(meterScope)
{
    restart();
}

void CpuMeter::restart()
{
    cpuStart = cpuNs();
    wallStart = clockNs(CLOCK_MONOTONIC);
}

int64_t CpuMeter::cpuNs() const
{
    return clockNs(scope == Scope::Process ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID);
}

double CpuMeter::wallSeconds() const
{
    return double(clockNs(CLOCK_MONOTONIC) - wallStart) / 1e9;
}

double CpuMeter::percentOfCore() const
{
    const double wall = wallSeconds();
    return wall > 0 ? double(cpuNs() - cpuStart) / 1e9 / wall * 100.0 : 0.0;
}
