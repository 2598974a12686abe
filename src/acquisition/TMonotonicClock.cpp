#include "TMonotonicClock.h"

#include <chrono>
#include <thread>

int64_t TMonotonicClock::Counter()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t TMonotonicClock::ElapsedMs(int64_t fromCounter, int64_t toCounter)
{
    return (toCounter - fromCounter) * 1000 / Frequency;
}

void TMonotonicClock::Sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
