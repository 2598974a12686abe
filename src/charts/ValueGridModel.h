#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class ChartModel;

// The points of a chart as a table: an X column (date-time text) and a value
// column per series, one row per point index. Read-only. recalculate() brings
// rows and columns up to date with the chart (after each redraw).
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
    int chartRows() const;

    QPointer<ChartModel> chart;
    int rows = 0;
    int columns = 0;
};
