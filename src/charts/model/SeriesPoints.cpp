#include "charts/model/SeriesPoints.h"

#include <algorithm>
#include <iterator>

namespace {
// Dropped points stay as room in front until they are an eighth of those kept
// (and more than a few), then the rest moves to the front: one copy of the curve
// per eighth of it renewed, and little memory held for nothing.
constexpr int MinimumRoom = 256;
constexpr int RoomShare = 8;
} // namespace

void SeriesPoints::reserve(int count)
{
    const qsizetype wanted = mPreallocSize + qsizetype(count);
    if (wanted <= mData.capacity())
        return;
    if (mData.isEmpty())
        mData.reserve(wanted);
    else
        mData.reserve(std::max(wanted, mData.capacity() + mData.capacity() / 2));
}

void SeriesPoints::appendAll(QVector<QCPGraphData> &&more, std::shared_ptr<MinMaxSummary> summary)
{
    if (isEmpty()) {
        mData = std::move(more);
        mPreallocSize = 0;
        mPreallocIteration = 0;
        readSummary = std::move(summary);
        return;
    }
    reserve(size() + int(more.size()));
    mData.append(more);
}

int SeriesPoints::mostRoom(int kept)
{
    return std::max(MinimumRoom, kept / RoomShare);
}

void SeriesPoints::removeFirst(int count)
{
    mPreallocSize += count;
    if (mPreallocSize > mostRoom(size()))
        squeeze(true, false);
}

void SeriesPoints::holdAbout(int count)
{
    // The room, one point more while a new one comes before the oldest goes, and a little slack.
    const int capacity = count + mostRoom(count) + 16;
    if (mData.capacity() <= capacity || size() > count)
        return;
    QVector<QCPGraphData> fitted;
    fitted.reserve(capacity);
    std::copy(constBegin(), constEnd(), std::back_inserter(fitted));
    mData.swap(fitted);
    mPreallocSize = 0;
}

std::shared_ptr<MinMaxSummary> SeriesPoints::takeSummary(uint64_t firstNumber)
{
    std::shared_ptr<MinMaxSummary> taken = std::move(readSummary);
    const QCPGraphData *first = isEmpty() ? nullptr : &*constBegin();
    if (taken && !taken->follows(first, size(), firstNumber))
        taken.reset();
    return taken;
}
