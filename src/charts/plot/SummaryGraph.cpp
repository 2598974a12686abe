#include "charts/plot/SummaryGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

SummaryGraph::SummaryGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void SummaryGraph::drawPoints(const QSharedPointer<QCPGraphDataContainer> &points, uint64_t firstNumber,
                              uint64_t revision)
{
    if (revision != m_revision)
        m_summary.clear();
    if (points != mDataContainer)
        setData(points);
    m_firstNumber = firstNumber;
    m_revision = revision;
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
    std::vector<double> edges;
    edges.reserve(size_t(highPixel - lowPixel + 1));
    for (int pixel = lowPixel; pixel <= highPixel; ++pixel)
        edges.push_back(keyAxis->pixelToCoord(pixel + 0.5));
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
            for (int width = 1; lo > lowest && keyAt(lo) >= key; width *= 2) {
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
    const double firstGapKey = (first + gaps.first)->key;
    const double lastGapKey = (first + gaps.last)->key;
    addRun(out, from, gaps.first, markersOnly);
    out.append(QCPGraphData(firstGapKey, NoValue));
    const MinMaxSummary::Extent between = m_summary.extent(gaps.first + 1, gaps.last);
    if (between.any()) {
        out.append(QCPGraphData(firstGapKey, between.low));
        out.append(QCPGraphData(lastGapKey, between.high));
        out.append(QCPGraphData(lastGapKey, NoValue));
    }
    addRun(out, gaps.last + 1, to, markersOnly);
}

void SummaryGraph::addRun(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const
{
    const auto first = mDataContainer->constBegin();
    if (to - from <= ExactPointsPerColumn) {
        for (int i = from; i < to; ++i) {
            if (!markersOnly || !std::isnan((first + i)->value))
                out.append(*(first + i));
        }
        return;
    }
    // A run without gaps (markers ignore them): its ends as they are, its extremes in between.
    const QCPGraphData &head = *(first + from);
    const QCPGraphData &tail = *(first + to - 1);
    const MinMaxSummary::Extent extent = m_summary.extent(from, to);
    if (!markersOnly)
        out.append(head);
    if (extent.any()) {
        out.append(QCPGraphData(head.key, extent.low));
        out.append(QCPGraphData(tail.key, extent.high));
    }
    if (!markersOnly)
        out.append(tail);
}
