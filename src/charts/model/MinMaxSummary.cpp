/*
 * Finds the lowest and highest values, and the gaps, of any range of points without reading them
 * all. Points are summed up in whole blocks, and each higher level joins two entries of the one
 * below; what fills no block yet is read directly. Blocks and gaps are kept by running point
 * number, so dropping points from the front leaves them valid. The points are not owned: follow
 * must be called again whenever they change or move, before extent or gaps is asked.
 */
#include "charts/model/MinMaxSummary.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <thread>

void MinMaxSummary::clear()
{
    started = false;
    levels.clear();
    gapNumbers.clear();
    m_points = nullptr;
    m_count = 0;
}

void MinMaxSummary::restart(uint64_t firstNumber)
{
    // Level zero must exist, even if empty, as long as started is set.
    levels.assign(1, {});
    gapNumbers.clear();
    origin = firstNumber;
    seenEnd = firstNumber;
    started = true;
}

void MinMaxSummary::follow(const QCPGraphData *points, int count, uint64_t firstNumber)
{
    m_points = points;
    m_count = count;
    m_firstNumber = firstNumber;
    const uint64_t end = firstNumber + uint64_t(count);
    // The first point not yet in a block. Were a block 4 points, three blocks from origin 0 would
    // give 12; if point 13 is now the oldest, the next block cannot be summed up, and a restart
    // begins at 13. The test against origin comes before the subtraction, which would otherwise
    // wrap around.
    const uint64_t nextBlock = started ? origin + uint64_t(levels[0].size()) * BlockPoints : 0;
    // Start afresh when points went that were not dropped from the front, when the
    // next block would begin among dropped points, or when more points were dropped
    // than are kept (what is summed up of them is only memory held for nothing).
    if (!started || firstNumber < origin || end < seenEnd || nextBlock < firstNumber ||
        firstNumber - origin > uint64_t(count))
        restart(firstNumber);
    addLevelZeroBlocks(end);
    addUpperLevels();
}

void MinMaxSummary::addLevelZeroBlocks(uint64_t end)
{
    std::vector<Extent> &blocks = levels[0];
    const size_t done = blocks.size();
    const size_t whole = size_t((end - origin) / BlockPoints);
    if (whole > done) {
        if (blocks.capacity() < whole) // at once for a file's worth, geometrically for live points
            blocks.reserve(std::max(whole, 2 * blocks.capacity()));
        // Sized before any thread starts, so each can write its own entries without the storage
        // moving.
        blocks.resize(whole);
        sumUpBlocks(done, whole);
    }
    // Notes gaps among the points after the last whole block. They are not looked at again for
    // gaps when their block fills up, because sumUpBlockRange skips numbers below seenEnd; without
    // that a gap would be listed twice.
    for (uint64_t n = std::max(seenEnd, origin + whole * BlockPoints); n < end; ++n) {
        if (std::isnan(m_points[n - m_firstNumber].value))
            gapNumbers.push_back(n);
    }
    // Moved last, since the steps above still need to know which points are new.
    seenEnd = end;
}

void MinMaxSummary::sumUpBlocks(size_t from, size_t to)
{
    // A long run of new points (a file read in) is shared among a few threads,
    // each with the gaps of its own part, joined in order.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::clamp<size_t>((to - from) / BlocksPerThread, 1, std::min<size_t>(cores, MostThreads));
    if (threads == 1) {
        sumUpBlockRange(from, to, gapNumbers);
        return;
    }
    std::vector<std::vector<uint64_t>> gapsOfPart(threads);
    std::vector<std::thread> workers;
    // Rounded up so that no block is left over: 10 blocks for 3 threads go 4, 4 and 2.
    const size_t share = (to - from + threads - 1) / threads;
    for (size_t part = 0; part < threads; ++part) {
        const size_t first = from + part * share;
        const size_t last = std::min(to, first + share);
        workers.emplace_back([this, first, last, &gaps = gapsOfPart[part]] { sumUpBlockRange(first, last, gaps); });
    }
    for (std::thread &worker : workers)
        worker.join();
    // Joining by part keeps the numbers ascending, which the binary searches in gaps() rely on.
    for (const std::vector<uint64_t> &gaps : gapsOfPart)
        gapNumbers.insert(gapNumbers.end(), gaps.begin(), gaps.end());
}

void MinMaxSummary::sumUpBlockRange(size_t from, size_t to, std::vector<uint64_t> &gaps)
{
    for (size_t j = from; j < to; ++j) {
        const uint64_t start = origin + uint64_t(j) * BlockPoints;
        const QCPGraphData *point = m_points + (start - m_firstNumber);
        Extent block;
        for (uint64_t n = start; n < start + BlockPoints; ++n, ++point) {
            // The position counts from origin, not from the first point held, so it outlasts
            // removals at the front.
            block.add(point->value, int64_t(n - origin));
            if (std::isnan(point->value) && n >= seenEnd)
                gaps.push_back(n);
        }
        levels[0][j] = block;
    }
}

void MinMaxSummary::addUpperLevels()
{
    for (size_t k = 1; levels[k - 1].size() >= 2; ++k) {
        if (levels.size() == k)
            levels.emplace_back();
        // Taken only after emplace_back, which may move the levels. An odd last entry waits for
        // its partner: 5 blocks make 2 pairs and then 1 entry above.
        const std::vector<Extent> &below = levels[k - 1];
        std::vector<Extent> &level = levels[k];
        while (level.size() < below.size() / 2) {
            const size_t j = level.size();
            Extent pair = below[2 * j];
            pair.add(below[2 * j + 1]);
            level.push_back(pair);
        }
    }
}

void MinMaxSummary::scan(uint64_t from, uint64_t to, Extent &extent) const
{
    const QCPGraphData *point = m_points + (from - m_firstNumber);
    for (uint64_t n = from; n < to; ++n, ++point)
        extent.add(point->value, int64_t(n - origin));
}

MinMaxSummary::Extent MinMaxSummary::extent(int from, int to) const
{
    Extent result;
    if (!started || from >= to)
        return result;
    const uint64_t a = m_firstNumber + uint64_t(from);
    const uint64_t b = m_firstNumber + uint64_t(to);
    // The start is rounded up and the end down to whole blocks. With blocks of 4 and origin 0,
    // points 3 to 21 hold blocks 1 to 4, and points 3, 20 and 21 are scanned singly.
    uint64_t lo = (a - origin + BlockPoints - 1) / BlockPoints;
    uint64_t hi = std::min<uint64_t>((b - origin) / BlockPoints, levels[0].size());
    // No whole block fits in, so the range is scanned in one go; the two edge scans below would
    // reach outside it.
    if (lo >= hi) {
        scan(a, b, result);
        return asIndexes(result);
    }
    scan(a, origin + lo * BlockPoints, result);
    scan(origin + hi * BlockPoints, b, result);
    // Whole blocks: at each level the odd ends are taken, the rest pairs up above.
    for (size_t k = 0; lo < hi && k < levels.size(); ++k, lo >>= 1, hi >>= 1) {
        if (lo & 1)
            result.add(levels[k][size_t(lo++)]);
        if (hi & 1)
            result.add(levels[k][size_t(--hi)]);
    }
    // In the example above, blocks 1 and 4 are taken at level 0, and blocks 2 and 3 as one entry
    // at level 1.
    return asIndexes(result);
}

MinMaxSummary::Extent MinMaxSummary::asIndexes(Extent extent) const
{
    // With origin 0 and point 10 now the first held, position 25 becomes index 15. An empty extent
    // has no positions to shift.
    const int64_t shift = int64_t(origin) - int64_t(m_firstNumber);
    if (extent.any()) {
        extent.lowAt += shift;
        extent.highAt += shift;
    }
    return extent;
}

MinMaxSummary::Gaps MinMaxSummary::gaps(int from, int to) const
{
    Gaps found;
    if (!started || from >= to)
        return found;
    const uint64_t a = m_firstNumber + uint64_t(from);
    const uint64_t b = m_firstNumber + uint64_t(to);
    // Numbers of points dropped since the last restart may still be listed; the search from a
    // passes over them.
    const auto first = std::lower_bound(gapNumbers.begin(), gapNumbers.end(), a);
    if (first == gapNumbers.end() || *first >= b)
        return found;
    // At least one gap lies before b here, so stepping back from the end is valid. Gaps 12, 15 and
    // 40 with first number 10 and range 0 to 20 give indexes 2 and 5.
    const auto after = std::lower_bound(first, gapNumbers.end(), b);
    found.first = int(*first - m_firstNumber);
    found.last = int(*std::prev(after) - m_firstNumber);
    return found;
}
