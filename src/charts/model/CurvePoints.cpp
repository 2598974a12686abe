/*
 * Builds a curve in the chart's stored form while counting where X is out of order. Gaps are told
 * from other NaN values by their exact bits, so the conversions go through storedValue and
 * shownValue. sumUp attaches a summary that takeSummary later gives away.
 */
#include "charts/model/CurvePoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

double CurvePoints::storedValue(double y, bool isNull)
{
    if (isNull)
        return gapValue();
    return isGap(y) ? std::numeric_limits<double>::quiet_NaN() : y;
}

double CurvePoints::shownValue(double stored)
{
    // Only the gap's own NaN turns into 0; a NaN reading passes through.
    return isGap(stored) ? 0.0 : stored;
}

ChartPoint CurvePoints::operator[](size_t index) const
{
    const QCPGraphData &point = points[qsizetype(index)];
    return ChartPoint{point.key, shownValue(point.value), isGap(point.value)};
}

void CurvePoints::append(double x, double stored)
{
    if (!points.isEmpty() && !inKeyOrder(points.back().key, x))
        ++outOfOrder;
    if (std::isnan(x))
        ++outOfOrder;
    points.append(QCPGraphData(x, stored));
}

void CurvePoints::append(const CurvePoints &more)
{
    if (more.empty())
        return;
    // The step across the seam is in neither part's count, so it is added here.
    if (!points.isEmpty() && !inKeyOrder(points.back().key, more.points.front().key))
        ++outOfOrder;
    outOfOrder += more.outOfOrder;
    const qsizetype wanted = points.size() + more.points.size();
    // With 90 points in room for 100, adding 15 reserves 150, not 105, so repeated joins seldom
    // move the storage.
    if (wanted > points.capacity())
        points.reserve(std::max(wanted, points.capacity() + points.capacity() / 2));
    points.append(more.points);
}

void CurvePoints::keepFirst(size_t count)
{
    if (count >= size())
        return;
    points.resize(qsizetype(count));
    // The total does not tell where the disorder lies, so the kept points are counted afresh.
    outOfOrder = 0;
    // Counted as append counts them, point by point.
    for (qsizetype i = 0; i < points.size(); ++i)
        outOfOrder += int(i > 0 && !inKeyOrder(points[i - 1].key, points[i].key)) + int(std::isnan(points[i].key));
}

void CurvePoints::sumUp()
{
    summary = std::make_shared<MinMaxSummary>();
    summary->follow(points.constData(), int(points.size()), 0);
}

std::shared_ptr<MinMaxSummary> CurvePoints::takeSummary()
{
    // Moved out before the check, so a stale summary is dropped as well and a second call gives
    // none.
    std::shared_ptr<MinMaxSummary> taken = std::move(summary);
    if (taken && !taken->follows(points.constData(), int(points.size()), 0))
        taken.reset();
    return taken;
}
