#include "ChartSeries.h"

#include "ChartModel.h"

#include <algorithm>

ChartSeries::ChartSeries(const QString &title, uint32_t colour) : m_title(title), m_colour(colour) {}

void ChartSeries::setTitle(const QString &newTitle)
{
    if (m_title == newTitle)
        return;
    m_title = newTitle;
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

void ChartSeries::addPoint(double x, double y, const QString &label, bool isNull)
{
    // Views keep curves sorted by X; a point that goes back in time makes them start over.
    if (!points.empty() && x < points.back().x)
        ++m_revision;
    points.push_back(ChartPoint{x, y, label, isNull});
    ++m_addedTotal;
    notifyData();
}

void ChartSeries::addPointCapped(double x, double y, const QString &label, bool isNull)
{
    addPoint(x, y, label, isNull);
    if (count() > MaxLivePoints)
        deleteOldest();
}

void ChartSeries::deleteOldest(int count)
{
    const int removed = std::clamp(count, 0, this->count());
    if (removed == 0)
        return;
    points.erase(points.begin(), points.begin() + removed);
    m_removedTotal += uint64_t(removed);
    notifyData();
}

void ChartSeries::clear()
{
    if (points.empty())
        return;
    m_removedTotal += points.size();
    points.clear();
    ++m_revision;
    notifyData();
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
