#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <cstdint>
#include <vector>

class ChartModel;
class ChartSeries;

// The points of a chart as a table: an X column (date-time text) and a value
// column per series, one row per point index, read from the curves when shown.
// Read-only. The rows come in pages of PageRows points, one page at a time, so
// a curve of millions of points costs the view no more than a live curve does;
// the row headers number the points. recalculate() brings rows and columns up
// to date with the chart (after each redraw): new points append rows to the
// page, and only cells whose points changed are announced.
class ValueGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // More than a live curve holds, so a live chart's grid is one page.
    static constexpr int PageRows = 100000;

    explicit ValueGridModel(ChartModel *chart, QObject *parent = nullptr);

    // The page shown (from 0) and how many the points fill (at least one).
    int page() const { return m_page; }
    int pageCount() const;
    // The point index of the page's first row.
    int firstRow() const { return m_page * PageRows; }
    // The points of the chart's longest curve.
    int pointCount() const { return points; }
    void setPage(int page);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void recalculate();

signals:
    // The page shown, the number of pages or the points changed.
    void pagesChanged();

private:
    // What a series held at the last recalculate().
    struct SeriesMark {
        const ChartSeries *series = nullptr;
        int count = 0;
        uint64_t removed = 0;
        uint64_t revision = 0;
    };

    int chartRows() const;
    // The rows of the page shown when the longest curve has `total` points.
    int pageRows(int total) const;
    bool sameSeries() const;
    void announceChangedCells(int oldRows);
    void markSeries();

    QPointer<ChartModel> chart;
    int rows = 0;
    int columns = 0;
    int points = 0;
    int m_page = 0;
    std::vector<SeriesMark> marks;
};
