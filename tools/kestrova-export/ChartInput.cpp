#include "tools/kestrova-export/ChartInput.h"

#include "charts/files/ChartFile.h"
#include "charts/files/ChartXmlFile.h"
#include "charts/files/CsvTable.h"
#include "charts/logs/ChartImport.h"
#include "charts/logs/DamagedLinesTally.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/logs/ParallelLogRead.h"
#include "charts/logs/ParallelTableRead.h"
#include "charts/logs/RunCurve.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ChartViewSettings.h"
#include "config/datalog/LogFileRun.h"

#include <QFileInfo>

namespace {

bool readLogs(const QString &path, bool folders, ChartView &chart, QString &error, QString &notice)
{
    QStringList files{path};
    if (folders) {
        const std::optional<LogFileRun> run = LogFileRun::startingAt(path, error);
        if (!run)
            return false;
        files = run->files();
    }
    int shown = 0;
    DamagedLinesTally damaged;
    // The data logs of a run are joined as they are read, as the Charts page joins them.
    RunCurve run;
    const auto addRun = [&] {
        if (run.files() > 0)
            addLogToChart(chart, run.take(run.files()));
    };
    ParallelLogRead::Receiver receiver;
    receiver.starting = [](int) {};
    receiver.take = [&](int, LoadedLog &&log) {
        // In a run, a file that is not a log is left out, as the Charts page does; one that cannot be read ends it.
        if (!log.ok() && (!folders || log.unreadable)) {
            error = log.error;
            return false;
        }
        if (log.ok() && !holdsNoLogLine(log)) {
            damaged.add(log);
            if (!run.absorb(log)) {
                addRun();
                if (!run.absorb(log))
                    addLogToChart(chart, std::move(log));
            }
            ++shown;
        }
        return true;
    };
    ParallelLogRead::run(files, receiver);
    addRun();
    if (!error.isEmpty())
        return false;
    notice = damaged.note();
    if (shown == 0) {
        error = QStringLiteral("\"%1\" holds no log that can be read.").arg(path);
        return false;
    }
    return true;
}

bool readTable(const QString &path, ChartView &chart, QString &error)
{
    CsvTable table = *ParallelTableRead::read(path);
    if (!table.ok()) {
        error = table.error;
        return false;
    }
    if (table.rowCount() == 0) {
        error = QStringLiteral("\"%1\" has no data.").arg(path);
        return false;
    }
    addTableToChart(chart, std::move(table));
    return true;
}

} // namespace

bool readChartInput(const QString &path, bool folders, ChartView &chart, QString &error, QString &notice)
{
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("The input \"%1\" does not exist or is not a file.").arg(path);
        return false;
    }
    // The name decides, in the Import's order: ".tee" first, so data.tee.txt is a chart file.
    const QString name = QFileInfo(path).fileName().toLower();
    if (name.contains(QLatin1String(".tee"))) {
        ChartSettings settings;
        if (!ChartFile::read(path, *chart.model(), settings, error))
            return false;
        applyChartSettings(chart, settings);
        return true;
    }
    if (name.contains(QLatin1String(".txt")) || name.contains(QLatin1String(".xls")))
        return readLogs(path, folders, chart, error, notice);
    if (name.contains(QLatin1String(".xml"))) {
        if (!ChartXmlFile::read(path, *chart.model(), error))
            return false;
        chart.setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
        return true;
    }
    if (name.contains(QLatin1String(".csv")))
        return readTable(path, chart, error);
    error = QStringLiteral("\"%1\" is not a file Kestrova imports (.tee, .txt, .xls, .xml, .csv).").arg(path);
    return false;
}
