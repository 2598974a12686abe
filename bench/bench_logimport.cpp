// How long a data log of a million lines takes from the disk to the Charts page,
// measured against mawk summing the value column of the same file.
//
//   build/bench/bench_logimport [lines]
//
// Prints: mawk's time, the time to read the file into curve data, the time until
// the curve is drawn on the page, and folder walks of 250, 1 000 and 2 000 files
// of 1 000 lines beside mawk over the same files and the page reading the same
// points from one file: the walk's cost grows with the points, not faster.

#include "charts/logs/LogFileLoad.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"

#include "bench/BenchTable.h"
#include "bench/ChannelRun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 3;

double awkSeconds(const QStringList &paths)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess awk;
        awk.start(QStringLiteral("mawk"), QStringList{QStringLiteral("-F;"), QStringLiteral("{s+=$3} END {print s}")} + paths);
        if (!awk.waitForFinished(120000) || awk.exitCode() != 0)
            qFatal("awk did not run");
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

double parseSeconds(const QString &path, size_t &points)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const LoadedLog log = loadLogFile(path);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        points = log.series.empty() ? 0 : log.series.front().points.size();
    }
    return best;
}

// From the click that opens the file to the end of the first redraw that shows it;
// longestPause is the longest time the window went without handling its events.
double onScreenSeconds(const QString &path, int &points, double &longestPause)
{
    double best = 1e9;
    longestPause = 0;
    for (int run = 0; run < Runs; ++run) {
        ChartsPage page;
        page.resize(1200, 800);
        page.show();
        QApplication::processEvents();
        QElapsedTimer sinceTick;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, &page, [&] {
            longestPause = std::max(longestPause, sinceTick.nsecsElapsed() / 1e9);
            sinceTick.restart();
        });
        ticks.start(5);
        sinceTick.start();
        QElapsedTimer timer;
        timer.start();
        page.openSingleLog(path);
        bool drawn = false;
        QObject::connect(page.chart(), &ChartView::afterDraw, &page, [&drawn] { drawn = true; });
        page.chart()->scheduleReplot();
        while (!drawn)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        page.chart()->plot()->repaint();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        points = page.chartModel()->series(0)->count();
    }
    return best;
}

// From the call that starts the walk until the page holds the whole run.
double folderWalkSeconds(const QString &first, int &points)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        ChartsPage page;
        page.show();
        QElapsedTimer timer;
        timer.start();
        page.openLogFolders(first);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        points = page.chartModel()->seriesCount() > 0 ? page.chartModel()->series(0)->count() : 0;
    }
    return best;
}

// A run of `files` files of 1 000 lines read by the folder walk, beside the same
// points in one file on the page and mawk over the run's files.
void benchRunOfFiles(const QString &root, int files)
{
    constexpr int Lines = 1000;
    ChannelRun run;
    run.name = QStringLiteral("Run");
    run.filePeriodSeconds = Lines;
    const QStringList paths = run.write(root, qint64(files) * Lines);
    const QString single = root + QStringLiteral("/One_1.txt");
    writeDataLogFile(single, QStringLiteral("One"), qint64(files) * Lines);
    int points = 0;
    const double walk = folderWalkSeconds(paths.front(), points);
    int onePoints = 0;
    double pause = 0;
    const double one = onScreenSeconds(single, onePoints, pause);
    const double awk = awkSeconds(paths);
    std::printf("folder walk, %4d files  %7.3f s  (%d points; one file %.3f s, mawk over the files %.3f s)\n", files,
                walk, points, one, awk);
    printBenchRow(formatted("folder walk of %d files of 1 000 lines (Charts page)", files), formatted("%.3f s", walk),
                  formatted("same points in one file %.3f s; mawk %.3f s", one, awk), "within 1.3 x one file");
    QDir(root).removeRecursively();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Flow_1.txt"));
    writeDataLogFile(path, QStringLiteral("Flow"), lines);
    std::printf("data log: %d lines, %.1f MB\n", lines, QFile(path).size() / 1e6);

    const double awk = awkSeconds({path});
    size_t parsed = 0;
    const double parse = parseSeconds(path, parsed);
    int shown = 0;
    double pause = 0;
    const double screen = onScreenSeconds(path, shown, pause);
    std::printf("mawk -F';' '{s+=$3}'     %7.3f s\n", awk);
    std::printf("read into curve data     %7.3f s  (%zu points, %.2f x awk)\n", parse, parsed, parse / awk);
    std::printf("on the Charts page       %7.3f s  (%d points, %.3f s after awk's time)\n", screen, shown,
                screen - awk);
    std::printf("longest pause of the window while loading: %.3f s\n", pause);

    printBenchRow(formatted("data log of %d lines on the Charts page", lines), formatted("%.3f s", screen),
                  formatted("mawk %.3f s", awk), "-");
    printBenchRow("longest window pause while loading it", formatted("%.3f s", pause), "-", "at most 0.050 s");

    for (const int files : {250, 1000, 2000})
        benchRunOfFiles(dir.filePath(QStringLiteral("Log")), files);
    return 0;
}
