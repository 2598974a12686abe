#include "SeriesPoints.h"

namespace {
// Dropped points stay as room in front until they are an eighth of those kept
// (and more than a few), then the rest moves to the front: one copy of the curve
// per eighth of it renewed, and little memory held for nothing.
constexpr int MinimumRoom = 256;
constexpr int RoomShare = 8;
} // namespace

void SeriesPoints::removeFirst(int count)
{
    mPreallocSize += count;
    if (mPreallocSize > MinimumRoom && mPreallocSize > size() / RoomShare)
        squeeze(true, false);
}
