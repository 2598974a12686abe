#include "charts/files/ChartTextTable.h"

#include "charts/files/ExactNumber.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartTime.h"
#include "config/TableCellMarks.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// What one series has at a row's X.
struct Cell {
    enum class Kind { NoPoint, Gap, Value };
    Kind kind = Kind::NoPoint;
    double value = 0;
};

struct Row {
    double x = 0;
    std::vector<Cell> cells; // per series
};

// Walks all series at once: each row takes the smallest X among the series'
// next points and, from every series whose next point has that X, that point.
template <typename OnRow>
void forEachRow(const ChartModel &model, OnRow onRow)
{
    const int count = model.seriesCount();
    std::vector<int> next(size_t(count), 0);
    Row row;
    row.cells.resize(size_t(count));
    for (;;) {
        double x = std::numeric_limits<double>::infinity();
        bool any = false;
        for (int s = 0; s < count; ++s) {
            const ChartSeries &series = *model.series(s);
            // A point without a valid time has no row to go to.
            while (next[size_t(s)] < series.count() && !std::isfinite(series.point(next[size_t(s)]).x))
                ++next[size_t(s)];
            if (next[size_t(s)] < series.count()) {
                x = any ? std::min(x, series.point(next[size_t(s)]).x) : series.point(next[size_t(s)]).x;
                any = true;
            }
        }
        if (!any)
            return;
        row.x = x;
        for (int s = 0; s < count; ++s) {
            const ChartSeries &series = *model.series(s);
            Cell &cell = row.cells[size_t(s)];
            cell = Cell{};
            if (next[size_t(s)] >= series.count() || series.point(next[size_t(s)]).x != x)
                continue;
            const ChartPoint &point = series.point(next[size_t(s)]++);
            const bool value = !point.isNull && std::isfinite(point.y);
            cell = Cell{value ? Cell::Kind::Value : Cell::Kind::Gap, point.y};
        }
        onRow(row);
    }
}

QByteArray cellText(const QString &text)
{
    QString cell = text;
    for (QChar &c : cell)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return cell.toLocal8Bit();
}

// A title for every series: the header ends at its first empty cell, and a
// tab-separated log's fields never are empty.
QByteArray titleCells(const ChartModel &model)
{
    QByteArray text;
    for (int s = 0; s < model.seriesCount(); ++s) {
        const QString title = model.series(s)->title();
        text += '\t';
        text += cellText(title.trimmed().isEmpty() ? QStringLiteral("Series %1").arg(s + 1) : title);
    }
    return text;
}

QByteArray valueCells(const Row &row, const QByteArray &noPoint)
{
    QByteArray text;
    for (const Cell &cell : row.cells) {
        text += '\t';
        switch (cell.kind) {
        case Cell::Kind::Value: text += exactNumberText(cell.value).toLatin1(); break;
        case Cell::Kind::Gap: text += TableCellMarks::Gap; break;
        case Cell::Kind::NoPoint: text += noPoint; break;
        }
    }
    return text;
}

} // namespace

namespace ChartTextTable {

QByteArray toTabText(const ChartModel &model)
{
    QByteArray text = QByteArray(TableCellMarks::TitleRowStart) + titleCells(model) + LineEnd;
    forEachRow(model, [&](const Row &row) {
        text += ChartTime::daysToDateTime(row.x).toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss.zzz")).toLatin1();
        text += valueCells(row, TableCellMarks::NoPoint);
        text += LineEnd;
    });
    return text;
}

QByteArray toCsv(const ChartModel &model)
{
    QByteArray text = QByteArrayLiteral("Time\tDate") + titleCells(model) + LineEnd;
    forEachRow(model, [&](const Row &row) {
        const QDateTime time = ChartTime::daysToDateTime(row.x);
        text += time.toString(QStringLiteral("hh:mm:ss.zzz\tdd.MM.yyyy")).toLatin1();
        text += valueCells(row, QByteArray());
        text += LineEnd;
    });
    return text;
}

} // namespace ChartTextTable
