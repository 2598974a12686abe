#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <cstdint>
#include <vector>

class ChartModel;
class ChartSeries;

// The points of a chart as a table: an X column (date-time text) and a value
// column per series, one row per point index. Read-only. recalculate() brings
// rows and columns up to date with the chart (after each redraw): new points
// append rows, and only cells whose points changed are announced.
class ValueGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ValueGridModel(ChartModel *chart, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void recalculate();

private:
    // What a series held at the last recalculate().
    struct SeriesMark {
        const ChartSeries *series = nullptr;
        int count = 0;
        uint64_t removed = 0;
        uint64_t revision = 0;
    };

    int chartRows() const;
    bool sameSeries() const;
    void announceChangedCells(int oldRows);
    void markSeries();

    QPointer<ChartModel> chart;
    int rows = 0;
    int columns = 0;
    std::vector<SeriesMark> marks;
};
