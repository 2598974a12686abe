#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class QCPGraphData;

// The lowest and highest value of every block of a curve's points, in levels of
// blocks that double in length, so that the extremes of any run of points cost a
// few dozen steps however long the run; and where the curve's gaps (values that
// are no number) lie. Points are numbered from the first the curve ever held, so
// points dropped from the front leave what is summed up of the others valid, and
// points appended are summed up when follow() next sees them.
class MinMaxSummary {
public:
    // The extremes of some points and where they are (the first of equal ones
    // within a block); empty (low above high) when none has a value. A value that
    // is no number leaves them as they are (no comparison holds for it).
    struct Extent {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        // Container indexes as extent() returns them (inside the summary: counted from its origin).
        int64_t lowAt = -1;
        int64_t highAt = -1;
        bool any() const { return low <= high; }
        void add(double value, int64_t at)
        {
            if (value < low) {
                low = value;
                lowAt = at;
            }
            if (value > high) {
                high = value;
                highAt = at;
            }
        }
        void add(const Extent &other)
        {
            if (other.low < low) {
                low = other.low;
                lowAt = other.lowAt;
            }
            if (other.high > high) {
                high = other.high;
                highAt = other.highAt;
            }
        }
    };
    // The first and last gap of a run of points (container indexes), -1 when none.
    struct Gaps {
        int first = -1;
        int last = -1;
    };

    static constexpr int BlockPoints = 64;
    // New blocks are summed up on more threads than one from this many a thread on.
    static constexpr size_t BlocksPerThread = 16384;
    static constexpr size_t MostThreads = 16;

    // The curve as it is now: `count` points from `points`, the first of them being
    // the curve's point number `firstNumber`. Points summed up before must be
    // unchanged (otherwise clear() first); the rest is summed up now.
    void follow(const QCPGraphData *points, int count, uint64_t firstNumber);
    void clear();

    // Nothing summed up yet (or cleared).
    bool empty() const { return !started; }
    // Whether follow() last saw these very points (nothing more was summed up since).
    bool follows(const QCPGraphData *points, int count, uint64_t firstNumber) const
    {
        return started && m_points == points && m_count == count && m_firstNumber == firstNumber;
    }

    // Over the points [from, to) of what follow() last saw.
    Extent extent(int from, int to) const;
    Gaps gaps(int from, int to) const;

private:
    void restart(uint64_t firstNumber);
    // The blocks of level 0 that the points up to `end` complete, and the gaps among the new points.
    void addLevelZeroBlocks(uint64_t end);
    void sumUpBlocks(size_t from, size_t to);
    void sumUpBlockRange(size_t from, size_t to, std::vector<uint64_t> &gaps);
    void addUpperLevels();
    void scan(uint64_t from, uint64_t to, Extent &extent) const;
    // Positions counted from the origin made container indexes.
    Extent asIndexes(Extent extent) const;

    const QCPGraphData *m_points = nullptr;
    int m_count = 0;
    uint64_t m_firstNumber = 0;
    // The number of the point where block 0 starts, and of the point after the last one seen.
    uint64_t origin = 0;
    uint64_t seenEnd = 0;
    bool started = false;
    // levels[k][j]: the points [origin + j * BlockPoints * 2^k, ...) of a whole block.
    std::vector<std::vector<Extent>> levels;
    // The numbers of the points whose value is no number, in order.
    std::vector<uint64_t> gapNumbers;
};
