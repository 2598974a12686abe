#include "charts/model/CurvePoints.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double GapValue = std::bit_cast<double>(uint64_t(0x7FF8'0000'0000'0001));

// False also where either X is no number, which has no place in key order.
bool inOrder(double previousX, double x)
{
    return x >= previousX;
}

} // namespace

double CurvePoints::gapValue()
{
    return GapValue;
}

bool CurvePoints::isGap(double stored)
{
    return std::bit_cast<uint64_t>(stored) == std::bit_cast<uint64_t>(GapValue);
}

double CurvePoints::storedValue(double y, bool isNull)
{
    if (isNull)
        return GapValue;
    return isGap(y) ? std::numeric_limits<double>::quiet_NaN() : y;
}

double CurvePoints::shownValue(double stored)
{
    return isGap(stored) ? 0.0 : stored;
}

ChartPoint CurvePoints::operator[](size_t index) const
{
    const QCPGraphData &point = points[qsizetype(index)];
    return ChartPoint{point.key, shownValue(point.value), isGap(point.value)};
}

void CurvePoints::append(double x, double stored)
{
    if (!points.isEmpty() && !inOrder(points.back().key, x))
        ++outOfOrder;
    if (std::isnan(x))
        ++outOfOrder;
    points.append(QCPGraphData(x, stored));
}

void CurvePoints::append(const CurvePoints &more)
{
    if (more.empty())
        return;
    if (!points.isEmpty() && !inOrder(points.back().key, more.points.front().key))
        ++outOfOrder;
    outOfOrder += more.outOfOrder;
    const qsizetype wanted = points.size() + more.points.size();
    if (wanted > points.capacity())
        points.reserve(std::max(wanted, points.capacity() + points.capacity() / 2));
    points.append(more.points);
}
