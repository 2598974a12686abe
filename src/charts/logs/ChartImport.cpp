#include "charts/logs/ChartImport.h"

#include "charts/files/CsvTable.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/plot/ChartStyle.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/SeriesPalette.h"

#include <cmath>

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
    appendPoints(*series, records.points);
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
        const std::vector<double> &values = table.values[size_t(column)];
        series->reserve(table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row)
            series->addPoint(table.x[size_t(row)], std::isnan(values[size_t(row)]) ? 0 : values[size_t(row)], QString(),
                             std::isnan(values[size_t(row)]));
    }
    model.endUpdate();
}
