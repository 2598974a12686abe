#include "TValueGridModel.h"

#include "ChartStyle.h"
#include "ChartTime.h"
#include "TChartModel.h"

#include <QLocale>

#include <algorithm>

TValueGridModel::TValueGridModel(TChartModel *chart, QObject *parent) : QAbstractTableModel(parent), chart(chart)
{
    connect(chart, &TChartModel::SeriesListChanged, this, &TValueGridModel::Recalculate);
    Recalculate();
}

int TValueGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows;
}

int TValueGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

int TValueGridModel::ChartRows() const
{
    int most = 0;
    for (int i = 0; chart && i < chart->SeriesCount(); ++i)
        most = std::max(most, chart->Series(i)->Count());
    return most;
}

void TValueGridModel::Recalculate()
{
    const int wantedColumns = chart ? chart->SeriesCount() * 2 : 0;
    const int wantedRows = ChartRows();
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

QVariant TValueGridModel::data(const QModelIndex &index, int role) const
{
    if (!chart || !index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const TChartSeries *series = chart->Series(index.column() / 2);
    if (!series || index.row() >= series->Count())
        return QVariant();
    const TChartPoint &point = series->Point(index.row());
    if (index.column() % 2 == 0)
        return ChartTime::DaysToText(point.X);
    if (point.IsNull)
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(point.Y, 'g', 15);
}

QVariant TValueGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    const TChartSeries *series = chart ? chart->Series(section / 2) : nullptr;
    if (!series)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section % 2 == 0 ? QStringLiteral("X") : series->Title();
    if (role == Qt::DecorationRole && section % 2 == 1)
        return ColourFromValue(series->Colour());
    return QVariant();
}

Qt::ItemFlags TValueGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
