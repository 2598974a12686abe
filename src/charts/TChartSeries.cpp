#include "TChartSeries.h"

#include "TChartModel.h"

#include <algorithm>

TChartSeries::TChartSeries(const QString &title, uint32_t colour) : title(title), colour(colour) {}

void TChartSeries::SetTitle(const QString &newTitle)
{
    if (title == newTitle)
        return;
    title = newTitle;
    NotifyLook();
}

void TChartSeries::SetColour(uint32_t newColour)
{
    if (colour == newColour)
        return;
    colour = newColour;
    NotifyLook();
}

void TChartSeries::SetVisible(bool shown)
{
    if (visible == shown)
        return;
    visible = shown;
    NotifyLook();
}

void TChartSeries::AddPoint(double x, double y, const QString &label, bool isNull)
{
    // Views keep curves sorted by X; a point that goes back in time makes them start over.
    if (!points.empty() && x < points.back().X)
        ++revision;
    points.push_back(TChartPoint{x, y, label, isNull});
    ++addedTotal;
    NotifyData();
}

void TChartSeries::AddPointCapped(double x, double y, const QString &label)
{
    AddPoint(x, y, label);
    if (Count() > kMaxLivePoints)
        DeleteOldest();
}

void TChartSeries::DeleteOldest(int count)
{
    const int removed = std::clamp(count, 0, Count());
    if (removed == 0)
        return;
    points.erase(points.begin(), points.begin() + removed);
    removedTotal += uint64_t(removed);
    NotifyData();
}

void TChartSeries::Clear()
{
    if (points.empty())
        return;
    removedTotal += points.size();
    points.clear();
    ++revision;
    NotifyData();
}

void TChartSeries::NotifyData()
{
    if (model)
        model->NotifySeriesData();
}

void TChartSeries::NotifyLook()
{
    if (model)
        model->NotifySeriesLook();
}
