#include "charts/files/ChartTextTable.h"

#include "charts/files/ExactNumber.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartTime.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QByteArray MissingReading = QByteArrayLiteral("32767");

struct Row {
    double x = 0;
    // Per series: the value, or none for a gap or a series without a point here.
    std::vector<std::optional<double>> values;
};

// Walks all series at once: each row takes the smallest X among the series'
// next points and, from every series whose next point has that X, that point.
template <typename OnRow>
void forEachRow(const ChartModel &model, OnRow onRow)
{
    const int count = model.seriesCount();
    std::vector<int> next(size_t(count), 0);
    Row row;
    row.values.resize(size_t(count));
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
            std::optional<double> &value = row.values[size_t(s)];
            value.reset();
            if (next[size_t(s)] >= series.count() || series.point(next[size_t(s)]).x != x)
                continue;
            const ChartPoint &point = series.point(next[size_t(s)]++);
            if (!point.isNull && std::isfinite(point.y))
                value = point.y;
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

} // namespace

namespace ChartTextTable {

QByteArray toTabText(const ChartModel &model)
{
    QByteArray text;
    forEachRow(model, [&](const Row &row) {
        text += ChartTime::daysToDateTime(row.x).toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss.zzz")).toLatin1();
        for (const std::optional<double> &value : row.values) {
            text += '\t';
            text += value ? exactNumberText(*value).toLatin1() : MissingReading;
        }
        text += LineEnd;
    });
    return text;
}

QByteArray toCsv(const ChartModel &model)
{
    QByteArray text = QByteArrayLiteral("Time\tDate");
    for (int s = 0; s < model.seriesCount(); ++s) {
        // The header ends at its first empty cell: an untitled series needs a name to keep its column.
        const QString title = model.series(s)->title();
        text += '\t';
        text += cellText(title.trimmed().isEmpty() ? QStringLiteral("Series %1").arg(s + 1) : title);
    }
    text += LineEnd;
    forEachRow(model, [&](const Row &row) {
        const QDateTime time = ChartTime::daysToDateTime(row.x);
        text += time.toString(QStringLiteral("hh:mm:ss.zzz\tdd.MM.yyyy")).toLatin1();
        for (const std::optional<double> &value : row.values) {
            text += '\t';
            if (value)
                text += exactNumberText(*value).toLatin1();
        }
        text += LineEnd;
    });
    return text;
}

} // namespace ChartTextTable
