#pragma once

#include "charts/model/ChartSeries.h"
#include "config/Sample.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The curves of one chart. Changes are announced by signals; between
// beginUpdate and endUpdate they are held back and announced once.
class ChartModel : public QObject {
    Q_OBJECT
public:
    explicit ChartModel(QObject *parent = nullptr);
    ~ChartModel() override;

    int seriesCount() const { return int(m_series.size()); }
    ChartSeries *series(int index) const;
    int indexOf(const ChartSeries *item) const;
    // The first series whose title equals the text exactly (letter case counts).
    ChartSeries *findSeriesByTitle(const QString &title) const;

    ChartSeries *addSeries(const QString &title, uint32_t colour);
    void removeSeries(ChartSeries *item);
    void removeSeriesAt(int index);
    void clear();

    // One live sample for the curves titled `title`: every such curve gets it
    // (capped at ChartSeries::MaxLivePoints); without one, a curve with
    // that title and colour is created first.
    void feedPoint(const QString &title, const Sample &sample, uint32_t colour);
    // The curves titled `title` end at their last point: a null point there keeps
    // the line from bridging to the next point. Empty or already broken curves stay.
    void breakSeries(const QString &title);

    void beginUpdate();
    void endUpdate();

signals:
    // Curves were added or removed.
    void seriesListChanged();
    // Points were added or removed.
    void dataChanged();
    // A title, colour or visibility changed.
    void lookChanged();

private:
    friend class ChartSeries;
    // The curves titled `title`, in list order.
    const QList<ChartSeries *> &seriesTitled(const QString &title) const;
    // A curve came, went or was renamed: the curves by title are looked up afresh.
    void titlesChanged() { byTitleStale = true; }
    void notifySeriesData();
    void notifySeriesLook();
    void notifySeriesList();

    std::vector<std::unique_ptr<ChartSeries>> m_series;
    // The curves of each title, made again from m_series when asked for after a change.
    mutable QHash<QString, QList<ChartSeries *>> byTitle;
    mutable bool byTitleStale = false;
    int updateDepth = 0;
    bool pendingList = false;
    bool pendingData = false;
    bool pendingLook = false;
};
