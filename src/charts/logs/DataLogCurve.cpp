#include "charts/logs/DataLogCurve.h"

#include "charts/model/CurveBreaks.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Up to this many steps are copied and ordered; beyond, the median is found by
// counting the steps' bits, which needs no copy of them.
constexpr size_t CopiedSteps = size_t(1) << 16;
constexpr int DigitBits = 16;
constexpr int Digits = 64 / DigitBits;

// Calls onStep(step) for every step of X that goes forward.
template <typename OnStep>
void forEachStep(const QVector<QCPGraphData> &points, OnStep onStep)
{
    for (qsizetype i = 1; i < points.size(); ++i)
        if (points[i].key > points[i - 1].key)
            onStep(points[i].key - points[i - 1].key);
}

// The step that CurveBreaks::median gives, found digit by digit: a positive
// double orders as its bits do, so the k-th smallest step is the one whose bits
// are the k-th smallest, and counting the steps by 16 bits at a time narrows
// those down to one value in four passes.
double medianByBits(const QVector<QCPGraphData> &points, uint64_t steps)
{
    uint64_t rank = steps / 2; // among the steps that share the digits found so far
    uint64_t found = 0;
    std::vector<uint64_t> counts(size_t(1) << DigitBits);
    for (int digit = Digits - 1; digit >= 0; --digit) {
        const int shift = digit * DigitBits;
        const uint64_t highMask = shift + DigitBits >= 64 ? 0 : ~uint64_t(0) << (shift + DigitBits);
        std::fill(counts.begin(), counts.end(), 0);
        forEachStep(points, [&](double step) {
            const uint64_t bits = std::bit_cast<uint64_t>(step);
            if ((bits & highMask) == found)
                ++counts[size_t((bits >> shift) & 0xFFFF)];
        });
        size_t value = 0;
        while (rank >= counts[value])
            rank -= counts[value++];
        found |= uint64_t(value) << shift;
    }
    return std::bit_cast<double>(found);
}

} // namespace

namespace DataLogCurve {

DataLogLines appendRecords(QByteArrayView text, char decimalPoint, CurvePoints &points)
{
    return readDataLogRecords(text, decimalPoint, [&points](const DataLogRecord &record) {
        points.append(record.time, CurvePoints::storedValue(record.value, std::isnan(record.value)));
    });
}

double typicalStep(const CurvePoints &points)
{
    uint64_t steps = 0;
    forEachStep(points.stored(), [&steps](double) { ++steps; });
    if (steps == 0)
        return 0;
    if (steps > CopiedSteps)
        return medianByBits(points.stored(), steps);
    std::vector<double> copied;
    copied.reserve(size_t(steps));
    forEachStep(points.stored(), [&copied](double step) { copied.push_back(step); });
    return CurveBreaks::median(copied);
}

void breakAtOutages(CurvePoints &points, double longest)
{
    QVector<QCPGraphData> &stored = points.stored();
    // Reads stored[i] and stored[i + 1] as they were before any point moved.
    const auto breaksAfter = [&stored, longest](qsizetype i) {
        return !CurvePoints::isGap(stored[i].value) && CurveBreaks::breaksBetween(stored[i].key, stored[i + 1].key, longest);
    };
    qsizetype breaks = 0;
    for (qsizetype i = 0; i + 1 < stored.size(); ++i)
        breaks += breaksAfter(i) ? 1 : 0;
    if (breaks == 0)
        return;
    // From the back, each point moves up by the gaps that come before it; the
    // points it moves over have already moved, the ones it reads have not.
    qsizetype from = stored.size();
    stored.resize(from + breaks);
    qsizetype to = stored.size();
    while (breaks > 0) {
        --from;
        stored[--to] = stored[from];
        if (breaksAfter(from - 1)) {
            stored[--to] = QCPGraphData(stored[from - 1].key, CurvePoints::gapValue());
            --breaks;
        }
    }
}

bool breaksBefore(const ChartPoint &last, const CurvePoints &next, double longestBridge)
{
    return !last.isNull && !next.empty() && CurveBreaks::breaksBetween(last.x, next[0].x, longestBridge);
}

} // namespace DataLogCurve
