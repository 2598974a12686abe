#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Response times in microseconds, counted into fixed buckets: exact below 32 µs,
// above that sixteen buckets per doubling (a bucket is at most 1/16 of its lower
// edge wide), up to about 71 minutes; longer times fall into the last bucket. So
// a port that runs for weeks keeps the same few kilobytes per slave, and a
// percentile read from it is within 1/32 of the true value (the smallest and
// largest times are kept exactly; the last bucket reads as the largest).
class ResponseTimeHistogram {
public:
    static constexpr int ExactBuckets = 32;
    static constexpr int BucketsPerOctave = 16;
    static constexpr int FirstOctave = 5; // 2^5 = ExactBuckets
    static constexpr int LastOctave = 31; // up to 2^32 µs
    static constexpr int BucketCount = ExactBuckets + (LastOctave - FirstOctave + 1) * BucketsPerOctave;

    void add(uint64_t micros);
    // Adds every time counted by other.
    void merge(const ResponseTimeHistogram &other);

    uint64_t count() const { return total; }
    std::optional<uint64_t> minimum() const;
    std::optional<uint64_t> maximum() const;
    // The nearest-rank percentile (fraction 0 < p <= 1): the time that
    // ceil(p x count) of the counted times do not exceed, as the middle of its
    // bucket, kept within the smallest and largest time. Nothing when empty.
    std::optional<double> percentile(double fraction) const;

    static int bucketOf(uint64_t micros);
    static uint64_t bucketLowerEdge(int bucket);
    static uint64_t bucketWidth(int bucket);

private:
    std::array<uint64_t, BucketCount> buckets{};
    uint64_t total = 0;
    uint64_t smallest = UINT64_MAX;
    uint64_t largest = 0;
};
