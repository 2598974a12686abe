// How long a data log of a million lines takes from the disk to the Charts page,
// measured against mawk summing the value column of the same file.
//
//   build/bench/bench_logimport [lines]
//
// Prints: mawk's time, the time to read the file into curve data, the time until
// the curve is drawn on the page, and folder walks of 250, 1 000 and 2 000 files
// of 1 000 lines beside mawk over the same files and the page reading the same
// points from one file: the walk's cost grows with the points, not faster.
// Medians of three alternating runs.

#include "charts/logs/LogFileLoad.h"

#include "bench/BenchTable.h"
#include "bench/ChannelRun.h"
#include "bench/LogImportTiming.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 3;

double parseSeconds(const QString &path, size_t &points)
{
    QElapsedTimer timer;
    timer.start();
    const LoadedLog log = loadLogFile(path);
    points = log.series.empty() ? 0 : log.series.front().points.size();
    return timer.nsecsElapsed() / 1e9;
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
    std::vector<double> walk, one, awk, pause;
    qint64 points = 0;
    for (int i = 0; i < Runs; ++i) {
        const PageLoad load = loadOnPage(paths.front(), true);
        walk.push_back(load.seconds);
        pause.push_back(load.longestPause);
        points = load.points;
        one.push_back(loadOnPage(single, false).seconds);
        awk.push_back(mawkSeconds(paths));
    }
    std::printf("folder walk, %4d files  %7.3f s  (%lld points, longest pause %.3f s; one file %.3f s, "
                "%.2f x; mawk over the files %.3f s)\n",
                files, median(walk), points, *std::max_element(pause.begin(), pause.end()), median(one),
                median(walk) / median(one), median(awk));
    printBenchRow(formatted("folder walk of %d files of 1 000 lines (Charts page)", files),
                  formatted("%.3f s (%.2f x one file)", median(walk), median(walk) / median(one)),
                  formatted("same points in one file %.3f s; mawk %.3f s", median(one), median(awk)),
                  "within 1.3 x one file");
    if (files == 1000)
        printBenchRow("longest window pause during that walk",
                      formatted("%.3f s", *std::max_element(pause.begin(), pause.end())), "-", "at most 0.050 s");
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

    std::vector<double> awk, parse, screen, pause;
    size_t parsed = 0;
    qint64 shown = 0;
    for (int i = 0; i < Runs; ++i) {
        awk.push_back(mawkSeconds({path}));
        parse.push_back(parseSeconds(path, parsed));
        const PageLoad load = loadOnPage(path, false);
        screen.push_back(load.seconds);
        pause.push_back(load.longestPause);
        shown = load.points;
    }
    const double longestPause = *std::max_element(pause.begin(), pause.end());
    std::printf("mawk -F';' '{s+=$3}'     %7.3f s\n", median(awk));
    std::printf("read into curve data     %7.3f s  (%zu points, %.2f x awk)\n", median(parse), parsed,
                median(parse) / median(awk));
    std::printf("on the Charts page       %7.3f s  (%lld points, %.2f x awk)\n", median(screen), shown,
                median(screen) / median(awk));
    std::printf("longest pause of the window while loading: %.3f s\n", longestPause);

    printBenchRow(formatted("data log of %d lines on the Charts page", lines), formatted("%.3f s", median(screen)),
                  formatted("mawk %.3f s; read into curve data %.3f s", median(awk), median(parse)), "-");
    printBenchRow("longest window pause while loading it", formatted("%.3f s", longestPause), "-", "at most 0.050 s");

    for (const int files : {250, 1000, 2000})
        benchRunOfFiles(dir.filePath(QStringLiteral("Log")), files);
    return 0;
}
