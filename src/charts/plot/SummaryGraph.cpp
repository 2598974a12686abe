#include "charts/plot/SummaryGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

SummaryGraph::SummaryGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void SummaryGraph::drawPoints(const QSharedPointer<QCPGraphDataContainer> &points, uint64_t firstNumber,
                              uint64_t revision, std::shared_ptr<MinMaxSummary> summed)
{
    if (revision != m_revision)
        m_summary.clear();
    if (points != mDataContainer)
        setData(points);
    m_firstNumber = firstNumber;
    m_revision = revision;
    const QCPGraphData *first = points->isEmpty() ? nullptr : &*points->constBegin();
    if (summed && summed->follows(first, points->size(), firstNumber)) {
        m_summary = std::move(*summed);
        summarised = points.data();
    }
}

const MinMaxSummary &SummaryGraph::summary() const
{
    if (mDataContainer.data() != summarised) {
        m_summary.clear();
        summarised = mDataContainer.data();
    }
    const QCPGraphData *points = mDataContainer->isEmpty() ? nullptr : &*mDataContainer->constBegin();

    m_summary.follow(points, mDataContainer->size(), m_firstNumber);
    return m_summary;
}

QCPRange SummaryGraph::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain, const QCPRange &inKeyRange) const
{
    if (inSignDomain != QCP::sdBoth)
        return QCPGraph::getValueRange(foundRange, inSignDomain, inKeyRange);
    const auto first = mDataContainer->constBegin();
    int from = 0;
    int to = mDataContainer->size();
    if (inKeyRange != QCPRange()) {
        from = int(mDataContainer->findBegin(inKeyRange.lower, false) - first);
        to = int(mDataContainer->findEnd(inKeyRange.upper, false) - first);
    }
    const MinMaxSummary::Extent extent = summary().extent(from, to);
    foundRange = extent.any();
    return foundRange ? QCPRange(extent.low, extent.high) : QCPRange();
}

bool SummaryGraph::summarises(const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const
{
    const QCPAxis *keyAxis = mKeyAxis.data();
    if (!keyAxis)
        return false;
    const double columns =
        std::abs(keyAxis->coordToPixel(keyAxis->range().upper) - keyAxis->coordToPixel(keyAxis->range().lower)) + 3;
    return double(end - begin) > ExactPointsPerColumn * columns;
}

void SummaryGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                        const QCPGraphDataContainer::const_iterator &begin,
                                        const QCPGraphDataContainer::const_iterator &end) const
{
    if (!lineData || begin == end)
        return;
    if (!summarises(begin, end)) {
        lineData->resize(int(end - begin));
        std::copy(begin, end, lineData->begin());
        return;
    }
    const auto first = mDataContainer->constBegin();
    sampleColumns(*lineData, int(begin - first), int(end - first), false);
}

void SummaryGraph::getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                           QCPGraphDataContainer::const_iterator begin,
                                           QCPGraphDataContainer::const_iterator end) const
{
    if (!scatterData || !summarises(begin, end)) {
        QCPGraph::getOptimizedScatterData(scatterData, begin, end);
        return;
    }
    const auto first = mDataContainer->constBegin();
    sampleColumns(*scatterData, int(begin - first), int(end - first), true);
}

void SummaryGraph::sampleColumns(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const
{
    summary();
    // A column is the keys a pixel stands for: from half a pixel before its
    // centre to half a pixel after, a pixel more on either side of the axis.
    const QCPAxis *keyAxis = mKeyAxis.data();
    const double ends[] = {keyAxis->coordToPixel(keyAxis->range().lower),
                           keyAxis->coordToPixel(keyAxis->range().upper)};
    const int lowPixel = int(std::floor(std::min(ends[0], ends[1]))) - 1;
    const int highPixel = int(std::ceil(std::max(ends[0], ends[1]))) + 1;
    // A marker reaches into the next columns: markers take their extremes from
    // slices of a column, so each lies within a slice's width of where it would.
    const int slices = markersOnly ? MarkerSlices : 1;
    std::vector<double> edges;
    edges.reserve(size_t((highPixel - lowPixel) * slices + 1));
    for (int slice = lowPixel * slices; slice <= highPixel * slices; ++slice)
        edges.push_back(keyAxis->pixelToCoord(double(slice) / slices + 0.5));
    if (edges.front() > edges.back())
        std::reverse(edges.begin(), edges.end());

    const auto first = mDataContainer->constBegin();
    const auto keyAt = [&](int index) { return (first + index)->key; };
    // The first point at or after `key` from `lowest` on, looked for around `guess`
    // and then in ever wider steps: regular data needs a few steps, not a search
    // of the whole curve.
    const auto seek = [&](double key, int lowest, int guess) {
        int lo = std::clamp(guess, lowest, to);
        int hi = lo;
        if (lo < to && keyAt(lo) < key) {
            for (int width = 1; hi < to && keyAt(hi) < key; width *= 2) {
                lo = hi + 1;
                hi = std::min(to, hi + width);
            }
        } else {
            // The end stands for a key after every point.
            for (int width = 1; lo > lowest && (lo == to || keyAt(lo) >= key); width *= 2) {
                hi = lo;
                lo = std::max(lowest, hi - width);
            }
        }
        return int(std::lower_bound(first + lo, first + hi, key,
                                    [](const QCPGraphData &point, double k) { return point.key < k; }) -
                   first);
    };
    out.clear();
    out.reserve(int(4 * edges.size() + 8));
    // The points beyond the outer columns (one on either side at most) join the line as they are.
    int start = seek(edges.front(), from, from);
    addRun(out, from, start, markersOnly);
    int width = 0;
    for (size_t e = 1; e < edges.size(); ++e) {
        const int next = seek(edges[e], start, start + width);
        width = next - start;
        addColumn(out, start, next, markersOnly);
        start = next;
    }
    addRun(out, start, to, markersOnly);
}

void SummaryGraph::addColumn(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const
{
    const MinMaxSummary::Gaps gaps = markersOnly ? MinMaxSummary::Gaps{} : m_summary.gaps(from, to);
    if (gaps.first < 0) {
        addRun(out, from, to, markersOnly);
        return;
    }
    // The line breaks at the column's first gap and goes on after its last; what
    // lies between them is drawn as one stroke from its lowest to its highest value.
    const auto first = mDataContainer->constBegin();
    addRun(out, from, gaps.first, markersOnly);
    out.append(QCPGraphData((first + gaps.first)->key, NoValue));
    const MinMaxSummary::Extent between = m_summary.extent(gaps.first + 1, gaps.last);
    if (between.any()) {
        addPoints(out, {int(between.lowAt), int(between.highAt)}, markersOnly);
        out.append(QCPGraphData((first + gaps.last)->key, NoValue));
    }
    addRun(out, gaps.last + 1, to, markersOnly);
}

void SummaryGraph::addRun(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const
{
    if (to - from <= ExactPointsPerColumn) {
        for (int i = from; i < to; ++i)
            addPoints(out, {i}, markersOnly);
        return;
    }
    // Its ends and its extremes (markers ignore gaps), each where it lies.
    const MinMaxSummary::Extent extent = m_summary.extent(from, to);
    if (markersOnly && extent.any())
        addPoints(out, {int(extent.lowAt), int(extent.highAt)}, markersOnly);
    else if (extent.any())
        addPoints(out, {from, int(extent.lowAt), int(extent.highAt), to - 1}, markersOnly);
    else if (!markersOnly)
        addPoints(out, {from, to - 1}, markersOnly);
}

void SummaryGraph::addPoints(QVector<QCPGraphData> &out, std::initializer_list<int> indexes, bool markersOnly) const
{
    // In the order they came, each once.
    std::array<int, 4> sorted{};
    size_t count = 0;
    for (int index : indexes) {
        size_t place = count++;
        for (; place > 0 && sorted[place - 1] > index; --place)
            sorted[place] = sorted[place - 1];
        sorted[place] = index;
    }
    const auto first = mDataContainer->constBegin();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && sorted[i] == sorted[i - 1])
            continue;
        const QCPGraphData &point = *(first + sorted[i]);
        if (!markersOnly || !std::isnan(point.value))
            out.append(point);
    }
}
