/*
 * Holds one curve's look and points and tells its model about each change. Every point has a
 * running number: the one at index i is m_removedTotal + i, and labels are filed under that
 * number, so dropping old points renumbers nothing. Points arrive singly or as a whole file's
 * storage, and both ways keep the totals and the disorder count in step. The revision moves only
 * for changes that the two totals cannot describe.
 */
#include "charts/model/ChartSeries.h"

#include "charts/model/ChartModel.h"
#include "charts/model/CurvePoints.h"
#include "charts/model/SeriesPoints.h"

#include <algorithm>
#include <cmath>

namespace {

// How much a point adds to the disorder of a curve: an X that is no number has no place at all.
int ownDisorder(double x)
{
    return std::isnan(x) ? 1 : 0;
}

} // namespace

ChartSeries::ChartSeries(const QString &title, uint32_t colour)
    : m_title(title), m_colour(colour), points(QSharedPointer<SeriesPoints>::create())
{
}

ChartSeries::~ChartSeries() = default;

void ChartSeries::setTitle(const QString &newTitle)
{
    if (m_title == newTitle)
        return;
    m_title = newTitle;
    // The model's title index must go stale before the look is announced, or a slot would still
    // find the curve under its old title.
    if (model)
        model->titlesChanged();
    notifyLook();
}

void ChartSeries::setColour(uint32_t newColour)
{
    if (m_colour == newColour)
        return;
    m_colour = newColour;
    notifyLook();
}

void ChartSeries::setVisible(bool shown)
{
    if (m_visible == shown)
        return;
    m_visible = shown;
    notifyLook();
}

void ChartSeries::setXIsDateTime(bool dateTime)
{
    if (m_xIsDateTime == dateTime)
        return;
    m_xIsDateTime = dateTime;
    notifyLook();
}

void ChartSeries::setPointMarkers(bool shown)
{
    if (m_pointMarkers == shown)
        return;
    m_pointMarkers = shown;
    notifyLook();
}

void ChartSeries::setDrawnAsSteps(bool steps)
{
    if (m_steps == steps)
        return;
    m_steps = steps;
    notifyLook();
}

void ChartSeries::setUnit(const QString &newUnit)
{
    if (m_unit == newUnit)
        return;
    m_unit = newUnit;
    notifyLook();
}

int ChartSeries::count() const
{
    return points->size();
}

void ChartSeries::reserve(int count)
{
    points->reserve(count);
}

void ChartSeries::addPoint(double x, double y, const QString &label, bool isNull)
{
    // The label is filed before the point is appended, because m_addedTotal is then still the
    // number the new point will get.
    labels.add(m_addedTotal, label);
    appendPoint(x, CurvePoints::storedValue(y, isNull));
}

void ChartSeries::addSample(const Sample &sample)
{
    setUnit(sample.unit);
    // Stored as a reading, not a gap: even a NaN with the gap's bits becomes the usual NaN.
    const double value = CurvePoints::storedValue(sample.value, false);
    labels.add(m_addedTotal, m_title, CurvePoints::shownValue(value), sample.text);
    appendPoint(sample.time, value);
}

void ChartSeries::addPoint(double x, double y, const LabelFormat &label)
{
    labels.add(m_addedTotal, label);
    appendPoint(x, CurvePoints::storedValue(y, false));
}

void ChartSeries::appendPoint(double x, double value)
{
    // Views draw curves in key order; a point that goes back in time makes them start over.
    if (!points->isEmpty() && !CurvePoints::inKeyOrder(points->back().key, x)) {
        ++disorder;
        ++m_revision;
    }
    // A NaN counts for itself and for each neighbour, since no comparison with it is in order: X
    // of 1, NaN, 2 gives a disorder of 3. deleteOldest takes off the same amounts.
    disorder += ownDisorder(x);
    points->append(x, value);
    ++m_addedTotal;
    notifyData();
}

void ChartSeries::appendPoints(CurvePoints &&added)
{
    if (added.empty())
        return;
    labels.add(m_addedTotal, QString());
    // Compared before the new points are moved in, while the old last point is still at the back.
    const bool goesBack = !points->isEmpty() && !CurvePoints::inKeyOrder(points->back().key, added.stored().front().key);
    // Views draw curves in key order; points that go back in time make them start over.
    if (goesBack || added.disorder() > 0)
        ++m_revision;
    disorder += int(goesBack) + added.disorder();
    m_addedTotal += uint64_t(added.size());
    // Taken while the points still lie in their own storage, because the summary is checked
    // against that very address. It numbers points from 0, so it is passed on only when these are
    // the first points the curve ever got; after a cleared curve of 200, the total no longer
    // equals the size added.
    std::shared_ptr<MinMaxSummary> summary = added.takeSummary();
    points->appendAll(std::move(added.stored()), m_addedTotal == uint64_t(added.size()) ? std::move(summary) : nullptr);
    added = CurvePoints();
    notifyData();
}

void ChartSeries::addPointCapped(double x, double y, const QString &label, bool isNull)
{
    addPoint(x, y, label, isNull);
    keepLivePoints();
}

void ChartSeries::addSampleCapped(const Sample &sample)
{
    addSample(sample);
    keepLivePoints();
}

void ChartSeries::keepLivePoints()
{
    // Called after each single point, and takes at most one away: 90,001 goes back to 90,000,
    // while a curve that already held more stays at its size.
    if (count() == MaxLivePoints)
        points->holdAbout(MaxLivePoints);
    else if (count() > MaxLivePoints)
        deleteOldest();
}

void ChartSeries::deleteOldest(int count)
{
    // A negative count removes nothing, and one beyond the curve removes all of it.
    const int removed = std::clamp(count, 0, this->count());
    if (removed == 0)
        return;
    const SeriesPoints &kept = *points;
    // Runs before the removal, as it needs the keys. Each dropped point takes along its own
    // disorder and that of the step to its successor; the last point has no successor. The
    // revision stays, since m_removedTotal already tells views what went.
    for (int i = 0; i < removed; ++i) {
        disorder -= ownDisorder(kept[i].key);
        if (i + 1 < kept.size() && !CurvePoints::inKeyOrder(kept[i].key, kept[i + 1].key))
            --disorder;
    }
    points->removeFirst(removed);
    m_removedTotal += uint64_t(removed);
    labels.removeBefore(m_removedTotal);
    notifyData();
}

void ChartSeries::clear()
{
    if (points->isEmpty())
        return;
    // The total moves on instead of starting at 0, so numbers of cleared points are not used
    // again.
    m_removedTotal += uint64_t(points->size());
    points->clear();
    points->squeeze(); // a list keeps its capacity when cleared
    labels.clear();
    disorder = 0;
    ++m_revision;
    notifyData();
}

// The index is not checked here, so last() needs a curve that has points; breakSeries asks count()
// first.
ChartPoint ChartSeries::point(int index) const
{
    const QCPGraphData &stored = (*points)[index];
    return ChartPoint{stored.key, CurvePoints::shownValue(stored.value), CurvePoints::isGap(stored.value)};
}

QString ChartSeries::label(int index) const
{
    // After 10 removals, index 0 looks up number 10.
    return labels.label(m_removedTotal + uint64_t(index), CurvePoints::shownValue((*points)[index].value));
}

QSharedPointer<QCPDataContainer<QCPGraphData>> ChartSeries::drawingPoints() const
{
    // This is the live container, not a snapshot: a holder sees later appends and removals.
    return points;
}

std::shared_ptr<MinMaxSummary> ChartSeries::takeReadSummary() const
{
    return points->takeSummary(removedTotal());
}

void ChartSeries::notifyData()
{
    if (model)
        model->notifySeriesData();
}

void ChartSeries::notifyLook()
{
    if (model)
        model->notifySeriesLook();
}
