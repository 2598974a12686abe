#pragma once

#include <cstdint>

// The engine's performance counter: a steady clock in microseconds, so that
// sample times and read intervals are immune to changes of the wall clock.
class TMonotonicClock {
public:
    static constexpr int64_t Frequency = 1'000'000; // counts per second

    static int64_t Counter();
    // Whole milliseconds from one counter value to another (truncated).
    static int64_t ElapsedMs(int64_t fromCounter, int64_t toCounter);
    // Sleeps the calling thread for the given milliseconds.
    static void Sleep(uint32_t ms);
};
