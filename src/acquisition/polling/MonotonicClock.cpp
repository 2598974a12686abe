/*
 * Maps the steady clock to microsecond counts and back, so that a counter value can serve as a
 * sleep's deadline.
 */
#include "acquisition/polling/MonotonicClock.h"

#include <chrono>
#include <thread>

int64_t MonotonicClock::counter()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t MonotonicClock::elapsedMs(int64_t fromCounter, int64_t toCounter)
{
    // Multiplying first keeps the precision: 1500 counts give 1500000 / 1000000 = 1 ms, where
    // dividing first would give 0.
    return (toCounter - fromCounter) * 1000 / Frequency;
}

std::chrono::steady_clock::time_point MonotonicClock::timePoint(int64_t counter)
{
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(counter));
}

void MonotonicClock::sleepUntil(int64_t counter)
{
    std::this_thread::sleep_until(timePoint(counter));
}

void MonotonicClock::sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
