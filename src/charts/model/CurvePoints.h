#pragma once

#include "charts/model/ChartPoint.h"
#include "charts/model/MinMaxSummary.h"

#include <QVector>
#include <qcustomplot.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

// A curve's points in the form the chart keeps them: 16 bytes a point, key X and
// value Y, a gap stored as a NaN of its own. A curve read from a file is built in
// this form, so handing it to a chart copies nothing (ChartSeries::appendPoints).
// Also counts the places where X goes back or is no number, as the curve does.
class CurvePoints {
public:
    // The Y a gap is stored with; a point whose Y is that very NaN is stored as the usual one.
    static double gapValue() { return std::bit_cast<double>(GapBits); }
    static bool isGap(double stored) { return std::bit_cast<uint64_t>(stored) == GapBits; }
    static double storedValue(double y, bool isNull);
    // The Y a stored value has to the outside: a gap has 0.
    static double shownValue(double stored);
    // Whether X may follow previousX in key order; never where either is no number.
    static bool inKeyOrder(double previousX, double x) { return x >= previousX; }

    size_t size() const { return size_t(points.size()); }
    bool empty() const { return points.isEmpty(); }
    void reserve(qsizetype count) { points.reserve(count); }
    qsizetype capacity() const { return points.capacity(); }

    ChartPoint operator[](size_t index) const;
    void push_back(const ChartPoint &point) { append(point.x, storedValue(point.y, point.isNull)); }
    // A point already in stored form.
    void append(double x, double stored);
    // The points of `more` after these, growing by at least half when room runs out.
    void append(const CurvePoints &more);
    // Drops every point after the first `count`.
    void keepFirst(size_t count);

    // Where X goes back from one point to the next, and X values that are no number.
    int disorder() const { return outOfOrder; }

    // Sums the points up as a chart's curve draws them (MinMaxSummary), where they
    // were read: the window then need not. Points changed after make it stale.
    void sumUp();
    // The summary of sumUp() while it still describes these very points, else none.
    std::shared_ptr<MinMaxSummary> takeSummary();

    // The stored points themselves, for work that keeps their order of X (gaps put in).
    QVector<QCPGraphData> &stored() { return points; }
    const QVector<QCPGraphData> &stored() const { return points; }

private:
    static constexpr uint64_t GapBits = 0x7FF8'0000'0000'0001;

    QVector<QCPGraphData> points;
    int outOfOrder = 0;
    std::shared_ptr<MinMaxSummary> summary;
};
