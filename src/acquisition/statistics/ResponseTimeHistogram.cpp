/*
 * Counts times in buckets, one per microsecond at first and then a fixed number for each doubling,
 * so the size stays the same however many times are added. bucketLowerEdge and bucketWidth undo
 * what bucketOf computes, and the three must change together, or percentile reads the wrong times
 * out of the counts.
 */
#include "acquisition/statistics/ResponseTimeHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

int ResponseTimeHistogram::bucketOf(uint64_t micros)
{
    if (micros < ExactBuckets)
        return int(micros);
    const int octave = std::bit_width(micros) - 1;
    if (octave > LastOctave)
        return BucketCount - 1;
    // Takes the bits just below the leading one: 1000 has octave 9, 1000 >> 5 is 31, and its low
    // four bits give sub 15.
    const int sub = int((micros >> (octave - 4)) & (BucketsPerOctave - 1));
    return ExactBuckets + (octave - FirstOctave) * BucketsPerOctave + sub;
}

uint64_t ResponseTimeHistogram::bucketLowerEdge(int bucket)
{
    if (bucket < ExactBuckets)
        return uint64_t(bucket);
    const int octave = FirstOctave + (bucket - ExactBuckets) / BucketsPerOctave;
    const int sub = (bucket - ExactBuckets) % BucketsPerOctave;
    // Puts the leading bit back: octave 9 and sub 15 give 31 << 5 = 992, and with a width of 32
    // the bucket holds 992 to 1023.
    return uint64_t(BucketsPerOctave + sub) << (octave - 4);
}

uint64_t ResponseTimeHistogram::bucketWidth(int bucket)
{
    if (bucket < ExactBuckets)
        return 1;
    const int octave = FirstOctave + (bucket - ExactBuckets) / BucketsPerOctave;
    return uint64_t(1) << (octave - 4);
}

void ResponseTimeHistogram::add(uint64_t micros)
{
    ++buckets[size_t(bucketOf(micros))];
    ++total;
    smallest = std::min(smallest, micros);
    largest = std::max(largest, micros);
}

void ResponseTimeHistogram::merge(const ResponseTimeHistogram &other)
{
    for (size_t i = 0; i < buckets.size(); ++i)
        buckets[i] += other.buckets[i];
    total += other.total;
    smallest = std::min(smallest, other.smallest);
    largest = std::max(largest, other.largest);
}

std::optional<uint64_t> ResponseTimeHistogram::minimum() const
{
    return total ? std::optional<uint64_t>(smallest) : std::nullopt;
}

std::optional<uint64_t> ResponseTimeHistogram::maximum() const
{
    return total ? std::optional<uint64_t>(largest) : std::nullopt;
}

std::optional<double> ResponseTimeHistogram::percentile(double fraction) const
{
    if (total == 0)
        return std::nullopt;
    // 0.99 x 1000 must be rank 990, not 991 by a rounding of the product.
    const auto wanted = std::clamp<uint64_t>(uint64_t(std::ceil(fraction * double(total) - 1e-9)), 1, total);
    uint64_t seen = 0;
    int bucket = 0;
    for (; bucket < BucketCount - 1; ++bucket) {
        seen += buckets[size_t(bucket)];
        if (seen >= wanted)
            break;
    }
    // The last bucket also takes the times past LastOctave, so it has no upper edge and the
    // largest time stands for it.
    if (bucket == BucketCount - 1)
        return double(largest);
    // The bucket from 992 to 1023 has its middle at 1007.5; if 1000 was the only time added, the
    // clamp gives back 1000.
    const double middle = double(bucketLowerEdge(bucket)) + double(bucketWidth(bucket) - 1) / 2.0;
    return std::clamp(middle, double(smallest), double(largest));
}
