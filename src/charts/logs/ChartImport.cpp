/*
 * Turns loaded logs and tables into curves on a chart. addLogToChart picks the way by the log's
 * kind: a data log extends or starts one curve, while a tab-separated log adds a curve per column,
 * as addTableToChart does for a table. Points are moved into the series, so a log or table passed
 * as an rvalue is used up afterwards. Changes to the curves are made between the model's
 * beginUpdate() and endUpdate(), which must stay paired on each path.
 */
#include "charts/logs/ChartImport.h"

#include "charts/files/CsvTable.h"
#include "charts/logs/DataLogCurve.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/model/CurvePoints.h"
#include "charts/plot/ChartStyle.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/SeriesPalette.h"

#include <utility>

namespace {

// Decimal counts the value axis can show; any other count shows whole numbers.
constexpr int MostAxisDecimals = 4;

const QString TableDateTimeFormat = QStringLiteral("hh:mm:ss\ndd.MM.yyyy");

ChartSeries *newSeries(ChartModel &model, const QString &title)
{
    // The colour follows from the number of curves before the new one is added, so the first curve
    // on an empty chart gets palette entry 0.
    return model.addSeries(title, paletteColour(model.seriesCount()));
}

void addTabSeparated(ChartModel &model, LoadedLog &log)
{
    for (LogSeries &column : log.series) {
        ChartSeries *series = newSeries(model, column.title);
        series->setPointMarkers(true);
        series->setXIsDateTime(column.xIsDateTime);
        series->appendPoints(std::move(column.points));
    }
}

void addDataLog(ChartView &chart, LoadedLog &log)
{
    // A log without series leaves the chart as it is; front() below needs at least one.
    if (log.series.empty())
        return;
    LogSeries &records = log.series.front();
    ChartModel &model = *chart.model();
    ChartSeries *series = model.findSeriesByTitle(records.title);
    if (!series) {
        // An axis that has a caption keeps its decimals and increment, even when a new curve with
        // another title is started.
        if (chart.leftAxisTitle().isEmpty()) {
            // Counts from 0 to 4 are taken as they are; -1 or 5 becomes 0, and the increment is
            // derived from the corrected count.
            const int decimals = log.decimals >= 0 && log.decimals <= MostAxisDecimals ? log.decimals : 0;
            chart.setLeftAxisTitle(log.caption);
            chart.setLeftAxisDecimals(decimals);
            chart.setLeftAxisIncrement(axisIncrement(decimals));
        }
        series = newSeries(model, records.title);
    }
    // The file's own outages are broken already; so is the step from the curve's last point.
    if (series->count() > 0 && DataLogCurve::breaksBefore(series->last(), records.points, log.longestBridge))
        series->addPoint(series->last().x, 0, QString(), true);
    series->appendPoints(std::move(records.points));
    // Set once: setting it asks for a redraw, which a run of files should not ask for file by file.
    if (chart.bottomAxisDateTimeFormat() != ChartView::DateTimeFormat)
        chart.setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
}

} // namespace

void addLogToChart(ChartView &chart, const LoadedLog &log)
{
    // Works on a copy, so the caller's log keeps its points; the temporary selects the rvalue
    // overload below.
    addLogToChart(chart, LoadedLog(log));
}

void addLogToChart(ChartView &chart, LoadedLog &&log)
{
    ChartModel &model = *chart.model();
    model.beginUpdate();
    if (log.kind == LogFileReader::Kind::DataLog)
        addDataLog(chart, log);
    else
        addTabSeparated(model, log);
    model.endUpdate();
}

void addTableToChart(ChartView &chart, CsvTable &&table)
{
    ChartModel &model = *chart.model();
    // Unlike a data log, a table sets the axis format, decimals and increment whether or not the
    // chart already has curves.
    chart.setBottomAxisDateTimeFormat(TableDateTimeFormat);
    chart.setLeftAxisDecimals(0);
    chart.setLeftAxisIncrement(1);
    model.beginUpdate();
    // Titles and columns are matched by index, so the table must hold at least one column of
    // points per title.
    for (int column = 0; column < table.titles.size(); ++column)
        newSeries(model, table.titles[column])->appendPoints(std::move(table.columns[size_t(column)]));
    model.endUpdate();
}
