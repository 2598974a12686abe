#pragma once

#include <QString>

#include <cstdint>
#include <deque>

class ChartModel;

struct ChartPoint {
    double x = 0;
    double y = 0;
    QString label;
    bool isNull = false;
};

// One curve of a chart: its look and its points in the order they were added.
// X values are date-times in days, or plain numbers for a curve read from an
// untimed log (then xIsDateTime is false). Owned by a ChartModel, which it notifies
// of every change.
class ChartSeries {
public:
    // Live curves keep at most this many points; the oldest go first.
    static constexpr int MaxLivePoints = 90000;

    explicit ChartSeries(const QString &title = QString(), uint32_t colour = 0);
    ChartSeries(const ChartSeries &) = delete;
    ChartSeries &operator=(const ChartSeries &) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString &newTitle);
    // 0x00BBGGRR, as the channel file stores it.
    uint32_t colour() const { return m_colour; }
    void setColour(uint32_t newColour);
    bool visible() const { return m_visible; }
    void setVisible(bool shown);
    bool xIsDateTime() const { return m_xIsDateTime; }
    void setXIsDateTime(bool dateTime);
    // A small circle drawn at every point, besides the line.
    bool pointMarkers() const { return m_pointMarkers; }
    void setPointMarkers(bool shown);

    void addPoint(double x, double y, const QString &label = QString(), bool isNull = false);
    // addPoint, then drop the oldest point when the curve holds more than MaxLivePoints.
    void addPointCapped(double x, double y, const QString &label = QString(), bool isNull = false);
    int count() const { return int(points.size()); }
    void deleteOldest(int count = 1);
    void clear();

    const ChartPoint &point(int index) const { return points[size_t(index)]; }
    const ChartPoint &last() const { return points.back(); }

    // Bookkeeping that lets a view copy only what changed since its last look.
    uint64_t addedTotal() const { return m_addedTotal; }
    uint64_t removedTotal() const { return m_removedTotal; }
    // Changes on anything but appends and front removals (Clear, unordered X).
    uint64_t revision() const { return m_revision; }

private:
    friend class ChartModel;
    void notifyData();
    void notifyLook();

    ChartModel *model = nullptr;
    QString m_title;
    uint32_t m_colour = 0;
    bool m_visible = true;
    bool m_xIsDateTime = true;
    bool m_pointMarkers = false;
    std::deque<ChartPoint> points;
    uint64_t m_addedTotal = 0;
    uint64_t m_removedTotal = 0;
    uint64_t m_revision = 0;
};
