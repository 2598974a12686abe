#include "TChartModel.h"

#include <utility>

TChartModel::TChartModel(QObject *parent) : QObject(parent) {}

TChartModel::~TChartModel()
{
    for (auto &item : series)
        item->model = nullptr;
}

TChartSeries *TChartModel::Series(int index) const
{
    if (index < 0 || index >= SeriesCount())
        return nullptr;
    return series[size_t(index)].get();
}

int TChartModel::IndexOf(const TChartSeries *item) const
{
    for (int i = 0; i < SeriesCount(); ++i)
        if (series[size_t(i)].get() == item)
            return i;
    return -1;
}

TChartSeries *TChartModel::FindSeriesByTitle(const QString &title) const
{
    for (const auto &item : series)
        if (item->Title() == title)
            return item.get();
    return nullptr;
}

TChartSeries *TChartModel::AddSeries(const QString &title, uint32_t colour)
{
    auto item = std::make_unique<TChartSeries>(title, colour);
    item->model = this;
    series.push_back(std::move(item));
    NotifySeriesList();
    return series.back().get();
}

void TChartModel::RemoveSeries(TChartSeries *item)
{
    RemoveSeriesAt(IndexOf(item));
}

void TChartModel::RemoveSeriesAt(int index)
{
    if (index < 0 || index >= SeriesCount())
        return;
    series.erase(series.begin() + index);
    NotifySeriesList();
}

void TChartModel::Clear()
{
    if (series.empty())
        return;
    series.clear();
    NotifySeriesList();
}

void TChartModel::FeedPoint(const QString &title, double x, double y, const QString &label, uint32_t colour)
{
    BeginUpdate();
    bool found = false;
    for (const auto &item : series) {
        if (item->Title() != title)
            continue;
        item->AddPointCapped(x, y, label);
        found = true;
    }
    if (!found)
        AddSeries(title, colour)->AddPointCapped(x, y, label);
    EndUpdate();
}

void TChartModel::BeginUpdate()
{
    ++updateDepth;
}

void TChartModel::EndUpdate()
{
    if (updateDepth == 0 || --updateDepth > 0)
        return;
    // Announce in dependency order: views rebuild curves before they read points.
    if (std::exchange(pendingList, false))
        emit SeriesListChanged();
    if (std::exchange(pendingLook, false))
        emit LookChanged();
    if (std::exchange(pendingData, false))
        emit DataChanged();
}

void TChartModel::NotifySeriesData()
{
    if (updateDepth > 0)
        pendingData = true;
    else
        emit DataChanged();
}

void TChartModel::NotifySeriesLook()
{
    if (updateDepth > 0)
        pendingLook = true;
    else
        emit LookChanged();
}

void TChartModel::NotifySeriesList()
{
    if (updateDepth > 0)
        pendingList = true;
    else
        emit SeriesListChanged();
}
