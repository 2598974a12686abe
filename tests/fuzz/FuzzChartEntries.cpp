/*
 * Drives the chart importers with a fuzzer's bytes and turns a broken rule into a qFatal abort,
 * which the fuzzer sees as a crash. All entries but fuzzTabLog import into a FuzzChart that
 * already holds a curve, then draw it. The chart file and XML entries also write the result and
 * read it into a second model, so a writer and reader that disagree are noticed.
 */
#include "tests/fuzz/FuzzChartEntries.h"

#include "charts/files/ChartFile.h"
#include "charts/files/ChartXmlFile.h"
#include "charts/files/CsvTable.h"
#include "charts/logs/ChartImport.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/logs/LogFileReader.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ChartViewSettings.h"

#include <QApplication>
#include <QPixmap>
#include <qcustomplot.h>

namespace {

bool ensureApplication()
{
    // Qt allows one application object per process, so one made by the caller is used.
    if (QCoreApplication::instance())
        return true;
    // A platform chosen from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast the function.
    static int argc = 1;
    static char name[] = "kestrova-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the fuzzer
    return true;
}

// A chart holding one curve of its own before the file comes.
struct FuzzChart {
    FuzzChart()
    {
        view.resize(320, 200);
        ChartSeries *kept = model.addSeries(QStringLiteral("Kept"), 0x00FF00);
        kept->addPoint(44986.5, 1);
        kept->addPoint(44986.6, 2);
    }

    // What an operator then sees: the curves copied into the plot, axes scaled, drawn.
    void draw()
    {
        view.replotNow();
        (void)view.plot()->toPixmap(320, 200);
    }

    // A refused file must leave the chart as it was.
    void checkUntouched(const QString &error) const
    {
        if (error.isEmpty())
            qFatal("a refused file gave no message");
        if (model.seriesCount() != 1 || model.series(0)->title() != QLatin1String("Kept") ||
            model.series(0)->count() != 2)
            qFatal("a refused file changed the chart");
    }

    // Members are built in the order they are declared: the application first, then the model,
    // then the view that points to it. Reordering them would create the widget too early.
    bool applicationReady = ensureApplication(); // before the first widget
    ChartModel model;
    ChartView view{&model};
};

} // namespace

void fuzzTabLog(QByteArrayView data)
{
    const QStringList lines = textLines(QString::fromLocal8Bit(data));
    LogFileReader reader;
    if (reader.classify(lines) == LogFileReader::Kind::TabSeparated) {
        const LogFileReader::Build build = reader.buildSeries();
        if (!build.ok() && !build.series.empty())
            qFatal("a failed build kept curves");
    }
    // This part runs whatever classify answered, so the field parsers also get lines that
    // buildSeries never reaches.
    QList<QStringView> fields;
    for (const QString &line : lines) {
        fields.clear();
        LogFileReader::splitFields(line, QLatin1Char('\t'), fields);
        for (const QStringView field : fields) {
            double time = 0;
            (void)LogFileReader::parseTimestamp(field, time);
            (void)LogFileReader::parseNumber(field);
        }
    }
}

void fuzzLogFile(QByteArrayView data)
{
    FuzzChart chart;
    const LoadedLog log = loadLogContent(QStringLiteral("fuzz.txt"), data);
    if (log.ok())
        addLogToChart(chart.view, log);
    chart.draw();
}

void fuzzCsvTable(QByteArrayView data)
{
    FuzzChart chart;
    CsvTable table = parseCsvTable(QString::fromLocal8Bit(data));
    if (table.columns.size() != size_t(table.titles.size()))
        qFatal("a table has other columns than titles");
    // A column may hold fewer points than the table has rows, never more: with 3 rows, 0 to 3. In
    // a refused table each column must be empty.
    for (const CurvePoints &column : table.columns)
        if (column.size() > size_t(table.rowCount()) || (!table.ok() && !column.empty()))
            qFatal("a table's column holds points of no row");
    // The table is moved away only in this branch; the other one still reads it.
    if (table.ok())
        addTableToChart(chart.view, std::move(table));
    else if (table.rowCount() != 0)
        qFatal("a refused table kept rows");
    chart.draw();
}

void fuzzChartFile(QByteArrayView data)
{
    FuzzChart chart;
    ChartSettings settings;
    QString error;
    if (!ChartFile::fromBytes(data.toByteArray(), chart.model, settings, error)) {
        chart.checkUntouched(error);
        return;
    }
    applyChartSettings(chart.view, settings);
    chart.draw();
    // What was taken is written back as a file that reads again.
    ChartModel again;
    ChartSettings againSettings;
    // The settings are written along with the model, so both have to survive the second reading.
    if (!ChartFile::fromBytes(ChartFile::toBytes(chart.model, settings), again, againSettings, error))
        qFatal("a chart file read does not read again once written: %s", qPrintable(error));
}

void fuzzChartXml(QByteArrayView data)
{
    FuzzChart chart;
    QString error;
    if (!ChartXmlFile::fromBytes(data.toByteArray(), chart.model, error)) {
        chart.checkUntouched(error);
        return;
    }
    chart.view.setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
    chart.draw();
    ChartModel again;
    if (!ChartXmlFile::fromBytes(ChartXmlFile::toBytes(chart.model), again, error))
        qFatal("an XML chart read does not read again once written: %s", qPrintable(error));
}

std::span<const FuzzTarget> chartFuzzTargets()
{
    // The span returned only points to this array, which therefore has to be static.
    static const FuzzTarget targets[] = {
        {"tab_log", fuzzTabLog},         {"log_file", fuzzLogFile},     {"csv_table", fuzzCsvTable},
        {"chart_file", fuzzChartFile},   {"chart_xml", fuzzChartXml},
    };
    return targets;
}
