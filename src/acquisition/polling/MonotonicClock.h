#pragma once

#include <chrono>
#include <cstdint>

// The engine's performance counter: a steady clock in microseconds, so that
// sample times and read intervals are immune to changes of the wall clock.
class MonotonicClock {
public:
    static constexpr int64_t Frequency = 1'000'000; // counts per second

    static int64_t counter();
    // Whole milliseconds from one counter value to another (truncated).
    static int64_t elapsedMs(int64_t fromCounter, int64_t toCounter);
    // The steady clock's time at a counter value.
    static std::chrono::steady_clock::time_point timePoint(int64_t counter);
    // Sleeps the calling thread for the given milliseconds.
    static void sleep(uint32_t ms);
    // Sleeps the calling thread until the counter reaches the given value.
    static void sleepUntil(int64_t counter);
};
