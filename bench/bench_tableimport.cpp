// How long a ".csv" table of a million rows takes from the disk to the Charts
// page, measured against mawk summing one of its columns.
//
//   build/bench/bench_tableimport [rows]
//
// Prints, medians of three alternating runs: mawk's time, reading the table into
// curve data on every core and on one thread, the time until its curves are drawn
// on the page, the longest pause of the window while loading, and the peak memory
// of a program that opens the table (beyond what it held before), per point.

#include "charts/logs/ParallelTableRead.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"

#include "bench/BenchTable.h"
#include "bench/LogImportTiming.h"
#include "bench/ProcessMemory.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 3;
constexpr int Columns = 4;

// A row a second from 1 Jan 2024 on, as a spreadsheet saves it; now and then an
// empty cell or a gap.
void writeTable(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = "Time\tDate\tFlow\tLevel\tPressure\tTemperature\r\n";
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    for (int row = 0; row < rows; ++row) {
        const QDateTime time = start.addSecs(row);
        text += time.toString(QStringLiteral("HH:mm:ss\tdd.MM.yyyy")).toLatin1();
        for (int column = 0; column < Columns; ++column) {
            text += '\t';
            if (row % 1000 == 17 + column)
                continue;
            text += row % 5000 == 99 ? QByteArray("gap") : QByteArray::number(10 * column + (row % 600) * 0.05, 'f', 2);
        }
        text += "\r\n";
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
}

double readSeconds(const QString &path, int threads, qint64 &points)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<CsvTable> table = ParallelTableRead::read(path, {threads, ParallelTableRead::DefaultSettings.partBytes});
    points = 0;
    for (const CurvePoints &column : table->columns)
        points += qint64(column.size());
    return timer.nsecsElapsed() / 1e9;
}

// In a process of its own: the memory a shown Charts page holds before the table
// and at most while it is opened.
int measurePeak(const QString &path)
{
    ChartsPage page;
    page.resize(1200, 800);
    page.show();
    QApplication::processEvents();
    const qint64 before = processStatusKb("VmRSS:");
    resetPeakMemory();
    page.importTable(path);
    page.chart()->plot()->repaint();
    QApplication::processEvents();
    qint64 points = 0;
    for (int series = 0; series < page.chartModel()->seriesCount(); ++series)
        points += page.chartModel()->series(series)->count();
    printPeak(before, points);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--peak") == 0)
        return measurePeak(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    writeTable(path, rows);
    std::printf("table: %d rows of %d values, %.1f MB\n", rows, Columns, QFile(path).size() / 1e6);

    std::vector<double> awk, parallel, single, screen, pause;
    qint64 points = 0, shown = 0;
    for (int i = 0; i < Runs; ++i) {
        awk.push_back(mawkSeconds({path}, QStringLiteral("\t"), 3));
        parallel.push_back(readSeconds(path, 0, points));
        single.push_back(readSeconds(path, 1, points));
        const PageLoad load = loadTableOnPage(path);
        screen.push_back(load.seconds);
        pause.push_back(load.longestPause);
        shown = load.points;
    }
    double peakMb = 0;
    const double perPoint = childPeakBytesPerPoint({path}, peakMb);
    const double longestPause = *std::max_element(pause.begin(), pause.end());
    std::printf("mawk -F'\\t' '{s+=$3}'    %7.3f s\n", median(awk));
    std::printf("read into curves         %7.3f s on every core, %.3f s on one thread (%lld points)\n",
                median(parallel), median(single), points);
    std::printf("on the Charts page       %7.3f s  (%lld points, %.2f x mawk)\n", median(screen), shown,
                median(screen) / median(awk));
    std::printf("longest pause of the window while loading: %.3f s\n", longestPause);
    std::printf("peak memory %.0f MB, %.1f bytes per point beyond the page's own\n", peakMb, perPoint);

    printBenchRow(formatted("table of %d rows x %d values on the Charts page", rows, Columns),
                  formatted("%.3f s", median(screen)),
                  formatted("mawk %.3f s; read into curves %.3f s (one thread %.3f s)", median(awk), median(parallel),
                            median(single)),
                  "-");
    printBenchRow("longest window pause while opening that table", formatted("%.3f s", longestPause), "-",
                  "at most 0.050 s");
    printBenchRow("peak memory opening that table, per point", formatted("%.1f B", perPoint), "the curves keep 16 B",
                  "at most 24 B");
    return 0;
}
