#include "charts/logs/ChartImport.h"

#include "charts/files/CsvTable.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/model/CurveBreaks.h"
#include "charts/plot/ChartStyle.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/SeriesPalette.h"

#include <cmath>
#include <optional>

namespace {

// Decimal counts the value axis can show; any other count shows whole numbers.
constexpr int MostAxisDecimals = 4;

const QString TableDateTimeFormat = QStringLiteral("hh:mm:ss\ndd.MM.yyyy");

ChartSeries *newSeries(ChartModel &model, const QString &title)
{
    return model.addSeries(title, paletteColour(model.seriesCount()));
}

void appendPoints(ChartSeries &series, const std::vector<LogPoint> &points)
{
    series.reserve(series.count() + int(points.size()));
    for (const LogPoint &point : points)
        series.addPoint(point.x, point.y, QString(), point.isNull);
}

// A data log's points after those of its curve, broken where the log went
// without a reading for longer than its typical step allows.
void appendBrokenAtOutages(ChartSeries &series, const std::vector<LogPoint> &points)
{
    std::vector<double> x(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        x[i] = points[i].x;
    std::vector<double> steps;
    steps.reserve(x.size());
    CurveBreaks::addSteps(x, steps);
    const double longest = CurveBreaks::longestBridge(0, CurveBreaks::median(steps));

    series.reserve(series.count() + int(points.size()));
    std::optional<double> previous;
    if (series.count() > 0 && !series.last().isNull)
        previous = series.last().x;
    for (const LogPoint &point : points) {
        if (previous && CurveBreaks::breaksBetween(*previous, point.x, longest))
            series.addPoint(*previous, 0, QString(), true);
        series.addPoint(point.x, point.y, QString(), point.isNull);
        previous = point.isNull ? std::nullopt : std::optional<double>(point.x);
    }
}

void addTabSeparated(ChartModel &model, const LoadedLog &log)
{
    for (const LogSeries &column : log.series) {
        ChartSeries *series = newSeries(model, column.title);
        series->setPointMarkers(true);
        series->setXIsDateTime(column.xIsDateTime);
        appendPoints(*series, column.points);
    }
}

void addDataLog(ChartView &chart, const LoadedLog &log)
{
    if (log.series.empty())
        return;
    const LogSeries &records = log.series.front();
    ChartModel &model = *chart.model();
    ChartSeries *series = model.findSeriesByTitle(records.title);
    if (!series) {
        if (chart.leftAxisTitle().isEmpty()) {
            const int decimals = log.decimals >= 0 && log.decimals <= MostAxisDecimals ? log.decimals : 0;
            chart.setLeftAxisTitle(log.caption);
            chart.setLeftAxisDecimals(decimals);
            chart.setLeftAxisIncrement(axisIncrement(decimals));
        }
        series = newSeries(model, records.title);
    }
    appendBrokenAtOutages(*series, records.points);
    chart.setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
}

} // namespace

void addLogToChart(ChartView &chart, const LoadedLog &log)
{
    ChartModel &model = *chart.model();
    model.beginUpdate();
    if (log.kind == LogFileReader::Kind::DataLog)
        addDataLog(chart, log);
    else
        addTabSeparated(model, log);
    model.endUpdate();
}

void addTableToChart(ChartView &chart, const CsvTable &table)
{
    ChartModel &model = *chart.model();
    chart.setBottomAxisDateTimeFormat(TableDateTimeFormat);
    chart.setLeftAxisDecimals(0);
    chart.setLeftAxisIncrement(1);
    model.beginUpdate();
    for (int column = 0; column < table.titles.size(); ++column) {
        ChartSeries *series = newSeries(model, table.titles[column]);
        const std::vector<std::optional<double>> &values = table.values[size_t(column)];
        series->reserve(table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row) {
            const std::optional<double> &value = values[size_t(row)];
            if (!value)
                continue; // the column has no point at this row's time
            const bool gap = std::isnan(*value);
            series->addPoint(table.x[size_t(row)], gap ? 0 : *value, QString(), gap);
        }
    }
    model.endUpdate();
}
