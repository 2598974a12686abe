#pragma once

#include <cstdint>

// The engine's performance counter: a steady clock in microseconds, so that
// sample times and read intervals are immune to changes of the wall clock.
class MonotonicClock {
public:
    static constexpr int64_t Frequency = 1'000'000; // counts per second

    static int64_t counter();
    // Whole milliseconds from one counter value to another (truncated).
    static int64_t elapsedMs(int64_t fromCounter, int64_t toCounter);
    // Sleeps the calling thread for the given milliseconds.
    static void sleep(uint32_t ms);
};
