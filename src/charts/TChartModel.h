#pragma once

#include "TChartSeries.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The curves of one chart. Changes are announced by signals; between
// BeginUpdate and EndUpdate they are held back and announced once.
class TChartModel : public QObject {
    Q_OBJECT
public:
    explicit TChartModel(QObject *parent = nullptr);
    ~TChartModel() override;

    int SeriesCount() const { return int(series.size()); }
    TChartSeries *Series(int index) const;
    int IndexOf(const TChartSeries *item) const;
    // The first series whose title equals the text exactly (letter case counts).
    TChartSeries *FindSeriesByTitle(const QString &title) const;

    TChartSeries *AddSeries(const QString &title, uint32_t colour);
    void RemoveSeries(TChartSeries *item);
    void RemoveSeriesAt(int index);
    void Clear();

    // One live point for the curves titled `title`: every such curve gets it
    // (capped at TChartSeries::kMaxLivePoints); without one, a curve with
    // that title and colour is created first.
    void FeedPoint(const QString &title, double x, double y, const QString &label, uint32_t colour);

    void BeginUpdate();
    void EndUpdate();

signals:
    // Curves were added or removed.
    void SeriesListChanged();
    // Points were added or removed.
    void DataChanged();
    // A title, colour or visibility changed.
    void LookChanged();

private:
    friend class TChartSeries;
    void NotifySeriesData();
    void NotifySeriesLook();
    void NotifySeriesList();

    std::vector<std::unique_ptr<TChartSeries>> series;
    int updateDepth = 0;
    bool pendingList = false;
    bool pendingData = false;
    bool pendingLook = false;
};
