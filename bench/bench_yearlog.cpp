// A year of one-second readings of one channel, as the logging leaves it in its
// default files (one an hour, 24 to a folder: 31.5 million lines in 8 760 files),
// from the disk to the Charts page, beside mawk over the same files and the same
// points in one file; then 10 million points in default files summed by
// kestrova-export --folders --summary beside mawk over the same files.
//
//   build/bench/bench_yearlog [days]       (365 unless told; about 2.2 GB below TMPDIR)
//
// Prints, medians of three alternating runs: reading the files into curve data,
// the time until the curve is drawn, the longest pause of the window while
// loading, and the peak memory of a program that opens the run (beyond what it
// held before), per point. The files are removed at the end.

#include "charts/logs/ParallelLogRead.h"
#include "charts/logs/RunCurve.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"

#include "bench/BenchTable.h"
#include "bench/ChannelRun.h"
#include "bench/LogImportTiming.h"
#include "bench/ProcessMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 3;
constexpr qint64 SecondsPerDay = 86400;
// What a line of a year's log takes on the disk, rounded up, and the ten million points.
constexpr qint64 BytesPerLine = 34;
constexpr qint64 ExportPoints = 10000000;

// From the call until every file's records are in one curve's storage, without a
// window: joined where they are read, as the Charts page's loader joins them.
double parseSeconds(const QStringList &paths, qint64 &points)
{
    QElapsedTimer timer;
    timer.start();
    RunCurve run;
    ParallelLogRead::Receiver receiver;
    receiver.starting = [](int) {};
    receiver.take = [&run](int, LoadedLog &&log) {
        run.absorb(log);
        return true;
    };
    ParallelLogRead::run(paths, receiver);
    const LoadedLog joined = run.take(run.files());
    points = joined.series.empty() ? 0 : qint64(joined.series.front().points.size());
    return timer.nsecsElapsed() / 1e9;
}

// In a process of its own: the memory a shown Charts page holds before the load
// and at most during it (the peak is reset once the page is up).
int measurePeak(const QString &path, bool folders)
{
    ChartsPage page;
    page.resize(1200, 800);
    page.show();
    QApplication::processEvents();
    const qint64 before = processStatusKb("VmRSS:");
    resetPeakMemory();
    if (folders)
        page.openLogFolders(path);
    else
        page.openSingleLog(path);
    page.chart()->plot()->repaint();
    QApplication::processEvents();
    const qint64 points = page.chartModel()->seriesCount() > 0 ? page.chartModel()->series(0)->count() : 0;
    printPeak(before, points);
    return 0;
}

// Bytes per point beyond the program's own, from a process that opens the file or run.
double peakBytesPerPoint(const QString &path, bool folders, double &peakMb)
{
    return childPeakBytesPerPoint({path, folders ? QStringLiteral("1") : QStringLiteral("0")}, peakMb);
}

void benchYear(const QString &root, int days)
{
    const qint64 points = days * SecondsPerDay;
    QElapsedTimer writing;
    writing.start();
    const QStringList files = ChannelRun().write(root + QStringLiteral("/run"), points);
    const QString single = root + QStringLiteral("/One_1.txt");
    writeDataLogFile(single, QStringLiteral("One"), points);
    std::printf("%d days of 1 s data: %lld points in %lld files, and in one file of %.0f MB (written in %.0f s)\n",
                days, points, qint64(files.size()), QFile(single).size() / 1e6, writing.elapsed() / 1e3);

    std::vector<double> parse, parseOne, awk, awkOne, screen, screenOne, pause;
    qint64 parsed = 0, shown = 0, parsedOne = 0;
    for (int i = 0; i < Runs; ++i) {
        parse.push_back(parseSeconds(files, parsed));
        awk.push_back(mawkSeconds(files));
        parseOne.push_back(parseSeconds({single}, parsedOne));
        awkOne.push_back(mawkSeconds({single}));
        const PageLoad load = loadOnPage(files.front(), true);
        screen.push_back(load.seconds);
        pause.push_back(load.longestPause);
        shown = load.points;
        screenOne.push_back(loadOnPage(single, false).seconds);
    }
    double peakMb = 0, peakOneMb = 0;
    const double perPoint = peakBytesPerPoint(files.front(), true, peakMb);
    const double perPointOne = peakBytesPerPoint(single, false, peakOneMb);
    const double longestPause = *std::max_element(pause.begin(), pause.end());
    std::printf("read into curve data     %7.3f s  (%lld points; one file %.3f s; mawk %.3f s, one file %.3f s)\n",
                median(parse), parsed, median(parseOne), median(awk), median(awkOne));
    std::printf("on the Charts page       %7.3f s  (%lld points; one file %.3f s, %.2f x)\n", median(screen), shown,
                median(screenOne), median(screen) / median(screenOne));
    std::printf("longest window pause     %7.3f s\n", longestPause);
    std::printf("peak memory              %7.0f MB, %.1f B a point beyond the page's own (one file: %.0f MB, %.1f B)\n",
                peakMb, perPoint, peakOneMb, perPointOne);

    printBenchRow(formatted("a year of 1 s data in %lld default files, read into curve data", qint64(files.size())),
                  formatted("%.3f s (%.2f x mawk)", median(parse), median(parse) / median(awk)),
                  formatted("mawk over the files %.3f s; the same points in one file %.3f s, mawk %.3f s",
                            median(awk), median(parseOne), median(awkOne)),
                  "-");
    printBenchRow("a year of 1 s data on the Charts page",
                  formatted("%.3f s (%.2f x one file)", median(screen), median(screen) / median(screenOne)),
                  formatted("the same points in one file %.3f s; mawk over the files %.3f s", median(screenOne),
                            median(awk)),
                  "at most 3 s; within 1.3 x one file");
    printBenchRow("longest window pause while loading the year", formatted("%.3f s", longestPause), "-",
                  "at most 0.050 s");
    printBenchRow("peak memory of the page with the year", formatted("%.0f MB, %.1f B a point", peakMb, perPoint),
                  formatted("the same points in one file %.0f MB, %.1f B a point", peakOneMb, perPointOne),
                  "at most 24 B a point beyond the program's own");
    QDir(root).removeRecursively();
}

// 10^7 points in default files through kestrova-export --folders --summary.
void benchExport(const QString &root)
{
    const QStringList files = ChannelRun().write(root + QStringLiteral("/run"), ExportPoints);
    std::vector<double> tool, awk;
    for (int i = 0; i < Runs; ++i) {
        tool.push_back(exportSummarySeconds(files.front(), true));
        awk.push_back(mawkSeconds(files));
    }
    std::printf("kestrova-export --folders --summary, %lld points in %lld files  %.3f s  (mawk %.3f s, %.2f x)\n",
                ExportPoints, qint64(files.size()), median(tool), median(awk), median(tool) / median(awk));
    printBenchRow(formatted("kestrova-export --folders --summary, 10^7 points in %lld files", qint64(files.size())),
                  formatted("%.3f s (%.2f x mawk)", median(tool), median(tool) / median(awk)),
                  formatted("mawk over the files %.3f s", median(awk)), "at most 0.25 x mawk");
    QDir(root).removeRecursively();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--peak") == 0)
        return measurePeak(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "1") == 0);
    const int days = argc > 1 ? std::max(1, atoi(argv[1])) : 365;

    QTemporaryDir dir;
    // The year twice (a run and one file), then the ten million points, with room to spare.
    const qint64 needed = 2 * days * SecondsPerDay * BytesPerLine + ExportPoints * BytesPerLine + (qint64(1) << 30);
    const qint64 free = QStorageInfo(dir.path()).bytesAvailable();
    if (free < needed) {
        std::printf("bench_yearlog: %.1f GB free below %s, %.1f GB needed; nothing measured\n", free / 1e9,
                    qPrintable(dir.path()), needed / 1e9);
        return 0;
    }
    benchYear(dir.filePath(QStringLiteral("year")), days);
    benchExport(dir.filePath(QStringLiteral("export")));
    return 0;
}
