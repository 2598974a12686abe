/*
 * Presents the chart's series as pairs of columns and tells views as little as possible about each
 * change. recalculate() compares the chart with the marks taken at its last run, then resets the
 * model or inserts or removes rows at the page's end and announces changed cells, and finally
 * takes new marks. Cell contents are not stored: data() reads them from the series. rows, columns
 * and m_page are what views have been told, so they change only between the matching begin and end
 * calls.
 */
#include "charts/grid/ValueGridModel.h"

#include "charts/model/ChartModel.h"
#include "charts/model/ChartTime.h"
#include "charts/plot/ColourValue.h"

#include <QLocale>

#include <algorithm>

ValueGridModel::ValueGridModel(ChartModel *chart, QObject *parent) : QAbstractTableModel(parent), chart(chart)
{
    connect(chart, &ChartModel::seriesListChanged, this, &ValueGridModel::recalculate);
    // A changed look can alter titles and colours, which only the column headers show.
    connect(chart, &ChartModel::lookChanged, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, std::max(columns - 1, 0)); });
    recalculate();
}

int ValueGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows;
}

int ValueGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

int ValueGridModel::chartRows() const
{
    int most = 0;
    // chart is a QPointer and turns null when the chart is destroyed, hence the test here and in
    // the other methods.
    for (int i = 0; chart && i < chart->seriesCount(); ++i)
        most = std::max(most, chart->series(i)->count());
    return most;
}

int ValueGridModel::pageCount() const
{
    // Rounds up: 250000 points give (250000 + 99999) / 100000 = 3 pages, and no points still give
    // one. The sum is made in 64 bits because it could overflow an int.
    return std::max(1, int((qint64(points) + PageRows - 1) / PageRows));
}

int ValueGridModel::pageRows(int total) const
{
    // On page 2, 250000 points leave 50000 rows; a full page stops at PageRows, and a page past
    // the end has 0.
    return std::clamp(total - firstRow(), 0, PageRows);
}

void ValueGridModel::setPage(int page)
{
    // An out-of-range page becomes the nearest valid one, so callers may pass page() - 1 or page()
    // + 1 unchecked.
    const int wanted = std::clamp(page, 0, pageCount() - 1);
    if (wanted == m_page)
        return;
    beginResetModel();
    m_page = wanted;
    rows = pageRows(points);
    endResetModel();
    // The row numbers are those of another page: a header that keeps its count of
    // rows over a reset would keep the width of the old numbers, cutting longer ones.
    if (rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    emit pagesChanged();
}

void ValueGridModel::recalculate()
{
    const int wantedColumns = chart ? chart->seriesCount() * 2 : 0;
    const int oldPoints = points;
    // Must come before pageCount() and pageRows(), as the page count is worked out from points.
    points = chartRows();
    const int lastPage = pageCount() - 1;
    // Other series, or a page that no longer exists, leave nothing to compare cell by cell, so
    // everything is reset. If the curves shrink from 250000 to 150000 points while page 2 is
    // shown, page 1 takes its place.
    if (wantedColumns != columns || !sameSeries() || m_page > lastPage) {
        beginResetModel();
        columns = wantedColumns;
        m_page = std::min(m_page, lastPage);
        rows = pageRows(points);
        endResetModel();
        markSeries();
        emit pagesChanged();
        return;
    }
    const int wantedRows = pageRows(points);
    const int oldRows = rows;
    if (wantedRows > rows) {
        beginInsertRows(QModelIndex(), rows, wantedRows - 1);
        rows = wantedRows;
        endInsertRows();
    } else if (wantedRows < rows) {
        beginRemoveRows(QModelIndex(), wantedRows, rows - 1);
        rows = wantedRows;
        endRemoveRows();
    }
    // Only rows present both before and after are announced, since inserted rows are read anyway.
    // This has to run before markSeries(), which overwrites the counts it compares with.
    announceChangedCells(std::min(oldRows, rows));
    markSeries();
    if (points != oldPoints)
        emit pagesChanged();
}

// Cells in rows that were there before: a dropped oldest point (or a curve
// changed in the middle) shifts all of a series' cells; points appended to a
// shorter series fill rows that were empty in its columns.
void ValueGridModel::announceChangedCells(int oldRows)
{
    if (!chart || oldRows == 0)
        return;
    for (int i = 0; i < chart->seriesCount() && size_t(i) < marks.size(); ++i) {
        const ChartSeries *series = chart->series(i);
        const SeriesMark &mark = marks[size_t(i)];
        int fromRow = -1;
        if (series->removedTotal() != mark.removed || series->revision() != mark.revision)
            fromRow = 0;
        else if (series->count() > mark.count && mark.count < firstRow() + oldRows)
            fromRow = std::max(0, mark.count - firstRow());
        if (fromRow >= 0)
            emit dataChanged(index(fromRow, 2 * i), index(oldRows - 1, 2 * i + 1), {Qt::DisplayRole});
    }
}

// The order counts too, as a series' position decides its columns. The marked pointers are only
// compared, never dereferenced, because a marked series may be gone from the chart by now.
bool ValueGridModel::sameSeries() const
{
    const int count = chart ? chart->seriesCount() : 0;
    if (size_t(count) != marks.size())
        return false;
    for (int i = 0; i < count; ++i) {
        if (chart->series(i) != marks[size_t(i)].series)
            return false;
    }
    return true;
}

void ValueGridModel::markSeries()
{
    marks.clear();
    for (int i = 0; chart && i < chart->seriesCount(); ++i) {
        const ChartSeries *series = chart->series(i);
        marks.push_back({series, series->count(), series->removedTotal(), series->revision()});
    }
}

QVariant ValueGridModel::data(const QModelIndex &index, int role) const
{
    if (!chart || !index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const ChartSeries *series = chart->series(index.column() / 2);
    const int row = firstRow() + index.row();
    // Shorter curves leave their cells empty below their last point.
    if (!series || row >= series->count())
        return QVariant();
    const ChartPoint &point = series->point(row);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (index.column() % 2 == 0)
        return series->xIsDateTime() ? ChartTime::daysToText(point.x) : locale.toString(point.x, 'g', 15);
    // A null point keeps its X text, but its value cell is blank rather than showing the number
    // stored in y.
    if (point.isNull)
        return QString();
    return locale.toString(point.y, 'g', 15);
}

QVariant ValueGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(firstRow() + section) : QVariant();
    // Sections 4 and 5 both belong to series 2: the even one is its X, the odd one its value with
    // title and colour.
    const ChartSeries *series = chart ? chart->series(section / 2) : nullptr;
    if (!series)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section % 2 == 0 ? QStringLiteral("X") : series->title();
    if (role == Qt::DecorationRole && section % 2 == 1)
        return colourFromValue(series->colour());
    return QVariant();
}

Qt::ItemFlags ValueGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
