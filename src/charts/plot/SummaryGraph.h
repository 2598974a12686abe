#pragma once

#include "charts/model/MinMaxSummary.h"

#include <qcustomplot.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

// A curve of the plot whose redraw does not grow with its points. Where a pixel
// column of the key axis holds more than a few points, the column is drawn from
// a min/max summary of them: its first point, its lowest and highest point and
// its last point, each where it lies, and a break in the line at a gap (a value
// that is no number), so the picture is that of every point drawn; where the
// points are fewer they are drawn as they are. The automatic value axis takes its
// range from the summary too.
class SummaryGraph : public QCPGraph {
    Q_OBJECT
public:
    // More points than this in a column on average are drawn from the summary.
    static constexpr int ExactPointsPerColumn = 4;
    // Markers are drawn at the extremes of this many slices of a column.
    static constexpr int MarkerSlices = 4;

    SummaryGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The points to draw, in key order; `firstNumber` counts the points dropped
    // from their front so far (appending and dropping keep the summary), a new
    // `revision` says they changed otherwise. `summed` is a summary made of these
    // very points where they were read, taken instead of summing them up again.
    void drawPoints(const QSharedPointer<QCPGraphDataContainer> &points, uint64_t firstNumber, uint64_t revision,
                    std::shared_ptr<MinMaxSummary> summed = nullptr);

    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;
    void getOptimizedScatterData(QVector<QCPGraphData> *scatterData, QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;

private:
    // The summary of the points as they are now.
    const MinMaxSummary &summary() const;
    // True when the points [begin, end) are too many to draw one by one.
    bool summarises(const QCPGraphDataContainer::const_iterator &begin,
                    const QCPGraphDataContainer::const_iterator &end) const;
    // The points [from, to) as the columns of the key axis show them.
    void sampleColumns(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const;
    void addColumn(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const;
    void addRun(QVector<QCPGraphData> &out, int from, int to, bool markersOnly) const;
    // At most four points by their indexes, in key order; markers leave gaps out.
    void addPoints(QVector<QCPGraphData> &out, std::initializer_list<int> indexes, bool markersOnly) const;

    mutable MinMaxSummary m_summary;
    // The container the summary was made of.
    mutable const QCPGraphDataContainer *summarised = nullptr;
    uint64_t m_firstNumber = 0;
    uint64_t m_revision = 0;
};
