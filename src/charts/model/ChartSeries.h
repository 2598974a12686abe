#pragma once

#include "charts/model/ChartPoint.h"
#include "charts/model/PointLabels.h"
#include "config/Sample.h"

#include <QSharedPointer>
#include <QString>

#include <cstdint>
#include <memory>

class ChartModel;
class QCPGraphData;
template <class DataType>
class QCPDataContainer;
class CurvePoints;
class MinMaxSummary;
class SeriesPoints;

// One curve of a chart: its look and its points in the order they were added.
// X values are date-times in days, or plain numbers for a curve read from an
// untimed log (then xIsDateTime is false). A null point (a gap) has Y 0. Each
// point's label is made when asked for. Owned by a ChartModel, which it notifies
// of every change.
class ChartSeries {
public:
    // Live curves keep at most this many points; the oldest go first.
    static constexpr int MaxLivePoints = 90000;

    explicit ChartSeries(const QString &title = QString(), uint32_t colour = 0);
    ~ChartSeries();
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
    // Each value holds until the next point (a coil's 0 and 1): drawn as steps.
    bool drawnAsSteps() const { return m_steps; }
    void setDrawnAsSteps(bool steps);
    // The unit of the values, shown after the latest value in a legend; a
    // sample brings its channel's.
    QString unit() const { return m_unit; }
    void setUnit(const QString &newUnit);

    void addPoint(double x, double y, const QString &label = QString(), bool isNull = false);
    // A point whose label the format makes from its value.
    void addPoint(double x, double y, const LabelFormat &label);
    // A channel's value: X the sample's time, Y its value, labelled with the
    // curve's title, a blank and the sample's text; the curve takes its unit.
    void addSample(const Sample &sample);
    // addPoint, then drop the oldest point when the curve holds more than MaxLivePoints.
    void addPointCapped(double x, double y, const QString &label = QString(), bool isNull = false);
    // addSample, capped like addPointCapped.
    void addSampleCapped(const Sample &sample);
    // Appends points built apart (a file's curve), without labels. An empty curve
    // takes their storage as it is; otherwise they are copied after its own.
    void appendPoints(CurvePoints &&added);
    // Room for `count` points in all (a file's worth about to be added).
    void reserve(int count);
    int count() const;
    void deleteOldest(int count = 1);
    void clear();

    ChartPoint point(int index) const;
    ChartPoint last() const { return point(count() - 1); }
    QString label(int index) const;

    // The points as the plot draws them, in the order they were added: X as
    // keys, NaN values at gaps. A plot may draw this container itself (and must
    // not change it) while inKeyOrder(); otherwise it needs a sorted copy.
    QSharedPointer<QCPDataContainer<QCPGraphData>> drawingPoints() const;
    // The summary a file's points came with where they were read (CurvePoints::sumUp),
    // once, while it still describes the points; else none.
    std::shared_ptr<MinMaxSummary> takeReadSummary() const;
    bool inKeyOrder() const { return disorder == 0; }

    // Bookkeeping that lets a view copy only what changed since its last look.
    uint64_t addedTotal() const { return m_addedTotal; }
    uint64_t removedTotal() const { return m_removedTotal; }
    // Changes on anything but appends and front removals (Clear, unordered X).
    uint64_t revision() const { return m_revision; }

private:
    friend class ChartModel;
    void appendPoint(double x, double value);
    void keepLivePoints();
    void notifyData();
    void notifyLook();

    ChartModel *model = nullptr;
    QString m_title;
    uint32_t m_colour = 0;
    bool m_visible = true;
    bool m_xIsDateTime = true;
    bool m_pointMarkers = false;
    bool m_steps = false;
    QString m_unit;
    QSharedPointer<SeriesPoints> points;
    PointLabels labels;
    // Places where X goes back, and X values that are no number: the points are in key order without any.
    int disorder = 0;
    uint64_t m_addedTotal = 0;
    uint64_t m_removedTotal = 0;
    uint64_t m_revision = 0;
};
