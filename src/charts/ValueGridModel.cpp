#include "ValueGridModel.h"

#include "ChartStyle.h"
#include "ChartTime.h"
#include "ChartModel.h"

#include <QLocale>

#include <algorithm>

ValueGridModel::ValueGridModel(ChartModel *chart, QObject *parent) : QAbstractTableModel(parent), chart(chart)
{
    connect(chart, &ChartModel::seriesListChanged, this, &ValueGridModel::recalculate);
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
    for (int i = 0; chart && i < chart->seriesCount(); ++i)
        most = std::max(most, chart->series(i)->count());
    return most;
}

void ValueGridModel::recalculate()
{
    const int wantedColumns = chart ? chart->seriesCount() * 2 : 0;
    const int wantedRows = chartRows();
    if (wantedColumns != columns) {
        beginResetModel();
        columns = wantedColumns;
        rows = wantedRows;
        endResetModel();
        return;
    }
    if (wantedRows > rows) {
        beginInsertRows(QModelIndex(), rows, wantedRows - 1);
        rows = wantedRows;
        endInsertRows();
    } else if (wantedRows < rows) {
        beginRemoveRows(QModelIndex(), wantedRows, rows - 1);
        rows = wantedRows;
        endRemoveRows();
    }
    // Dropping the oldest point shifts every row, so all cells may have changed.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole});
    emit headerDataChanged(Qt::Horizontal, 0, std::max(columns - 1, 0));
}

QVariant ValueGridModel::data(const QModelIndex &index, int role) const
{
    if (!chart || !index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const ChartSeries *series = chart->series(index.column() / 2);
    if (!series || index.row() >= series->count())
        return QVariant();
    const ChartPoint &point = series->point(index.row());
    if (index.column() % 2 == 0)
        return ChartTime::daysToText(point.x);
    if (point.isNull)
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(point.y, 'g', 15);
}

QVariant ValueGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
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
