#pragma once

#include <QString>

#include <cstdint>
#include <deque>

class TChartModel;

struct TChartPoint {
    double X = 0;
    double Y = 0;
    QString Label;
    bool IsNull = false;
};

// One curve of a chart: its look and its points in the order they were added.
// X values are date-times in days. Owned by a TChartModel, which it notifies
// of every change.
class TChartSeries {
public:
    // Live curves keep at most this many points; the oldest go first.
    static constexpr int kMaxLivePoints = 90000;

    explicit TChartSeries(const QString &title = QString(), uint32_t colour = 0);
    TChartSeries(const TChartSeries &) = delete;
    TChartSeries &operator=(const TChartSeries &) = delete;

    QString Title() const { return title; }
    void SetTitle(const QString &newTitle);
    // 0x00BBGGRR, as the channel file stores it.
    uint32_t Colour() const { return colour; }
    void SetColour(uint32_t newColour);
    bool Visible() const { return visible; }
    void SetVisible(bool shown);

    void AddPoint(double x, double y, const QString &label = QString(), bool isNull = false);
    // AddPoint, then drop the oldest point when the curve holds more than kMaxLivePoints.
    void AddPointCapped(double x, double y, const QString &label = QString());
    int Count() const { return int(points.size()); }
    void DeleteOldest(int count = 1);
    void Clear();

    const TChartPoint &Point(int index) const { return points[size_t(index)]; }
    const TChartPoint &Last() const { return points.back(); }

    // Bookkeeping that lets a view copy only what changed since its last look.
    uint64_t AddedTotal() const { return addedTotal; }
    uint64_t RemovedTotal() const { return removedTotal; }
    // Changes on anything but appends and front removals (Clear, unordered X).
    uint64_t Revision() const { return revision; }

private:
    friend class TChartModel;
    void NotifyData();
    void NotifyLook();

    TChartModel *model = nullptr;
    QString title;
    uint32_t colour = 0;
    bool visible = true;
    std::deque<TChartPoint> points;
    uint64_t addedTotal = 0;
    uint64_t removedTotal = 0;
    uint64_t revision = 0;
};
