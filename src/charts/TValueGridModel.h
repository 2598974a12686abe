#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TChartModel;

// The points of a chart as a table: an X column (date-time text) and a value
// column per series, one row per point index. Read-only. Recalculate() brings
// rows and columns up to date with the chart (after each redraw).
class TValueGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TValueGridModel(TChartModel *chart, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void Recalculate();

private:
    int ChartRows() const;

    QPointer<TChartModel> chart;
    int rows = 0;
    int columns = 0;
};
