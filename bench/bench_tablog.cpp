// A large tab-separated log (a timestamp and two value columns a line) read into
// curve data by one thread and in parts on every core, beside mawk summing both
// columns of the same file.
//
//   build/bench/bench_tablog [lines]       (10^7 unless told; about 330 MB below TMPDIR)
//
// Prints, medians of three alternating runs: the read by one thread (the file
// streamed whole), the read in parts on every core, mawk, then the time until the
// file is drawn on a Charts page with the longest pause of the window meanwhile,
// and the peak memory of a process that reads the file either way (beyond what
// it held before), per point. The file is removed at the end.

#include "charts/logs/LogFileLoad.h"
#include "charts/logs/ParallelLogRead.h"

#include "bench/BenchTable.h"
#include "bench/LogImportTiming.h"
#include "bench/ProcessMemory.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 3;
constexpr qint64 DefaultLines = 10000000;
constexpr qint64 BytesPerLine = 33;

// A reading a second from 15 Jan 2021: "2021-01-15-08:30:05<TAB>21.25<TAB>7.5".
void writeTabLog(const QString &path, qint64 lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text;
    QDate day(2021, 1, 15);
    QByteArray dayText = day.toString(Qt::ISODate).toLatin1();
    char line[64];
    for (qint64 n = 0; n < lines; ++n) {
        const qint64 second = n % 86400;
        if (n > 0 && second == 0) {
            day = day.addDays(1);
            dayText = day.toString(Qt::ISODate).toLatin1();
        }
        const int length = std::snprintf(line, sizeof line, "%s-%02d:%02d:%02d\t%.2f\t%.1f\n", dayText.constData(),
                                         int(second / 3600), int(second / 60 % 60), int(second % 60),
                                         20 + double(n % 400) * 0.25, double(n % 97) * 0.5);
        text.append(line, length);
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
}

qint64 pointsOf(const LoadedLog &log)
{
    qint64 points = 0;
    for (const LogSeries &series : log.series)
        points += qint64(series.points.size());
    return points;
}

// The file read whole by one thread, as the Charts page opens a single file.
double oneThreadSeconds(const QString &path, qint64 &points)
{
    QElapsedTimer timer;
    timer.start();
    const LoadedLog log = loadLogFile(path);
    points = pointsOf(log);
    return timer.nsecsElapsed() / 1e9;
}

// The file read in parts on a pool of `threads` threads (0: one per core).
double partsSeconds(const QString &path, int threads, qint64 &points)
{
    QElapsedTimer timer;
    timer.start();
    ParallelLogRead::Receiver receiver;
    receiver.starting = [](int) {};
    receiver.take = [&points](int, LoadedLog &&log) {
        points = pointsOf(log);
        return true;
    };
    ParallelLogRead::Settings settings;
    settings.threads = threads;
    ParallelLogRead::run({path}, receiver, settings);
    return timer.nsecsElapsed() / 1e9;
}

double mawkBothColumnsSeconds(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("mawk"), {QStringLiteral("-F\t"), QStringLiteral("{a+=$2; b+=$3} END {print a, b}"), path});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("mawk did not run");
    return timer.nsecsElapsed() / 1e9;
}

// In a process of its own: the memory before the read, the peak, and the points;
// read by one thread, or in parts on every core.
int measurePeak(const QString &path, bool inParts)
{
    const qint64 before = processStatusKb("VmRSS:");
    qint64 points = 0;
    if (inParts)
        partsSeconds(path, 0, points);
    else
        oneThreadSeconds(path, points);
    printPeak(before, points);
    return 0;
}

// Bytes per point beyond the process's own.
double peakBytesPerPoint(const QString &path, bool inParts, double &peakMb)
{
    return childPeakBytesPerPoint({path, inParts ? QStringLiteral("1") : QStringLiteral("0")}, peakMb);
}

void benchTabLog(const QString &path, qint64 lines)
{
    QElapsedTimer writing;
    writing.start();
    writeTabLog(path, lines);
    std::printf("a tab-separated log of %lld lines x 2 columns, %.0f MB (written in %.1f s), %d cores\n", lines,
                QFile(path).size() / 1e6, writing.elapsed() / 1e3, QThread::idealThreadCount());
    std::vector<double> one, parts, awk;
    qint64 onePoints = 0, partPoints = 0;
    for (int i = 0; i < Runs; ++i) {
        one.push_back(oneThreadSeconds(path, onePoints));
        parts.push_back(partsSeconds(path, 0, partPoints));
        awk.push_back(mawkBothColumnsSeconds(path));
    }
    std::vector<double> page, pause;
    qint64 shown = 0;
    for (int i = 0; i < Runs; ++i) {
        const PageLoad load = loadOnPage(path, false);
        page.push_back(load.seconds);
        pause.push_back(load.longestPause);
        shown = load.points;
    }
    if (onePoints != partPoints || onePoints != 2 * lines)
        std::printf("points differ: %lld by one thread, %lld in parts, %lld written\n", onePoints, partPoints, 2 * lines);
    double peakMb = 0, peakOneMb = 0;
    const double perPoint = peakBytesPerPoint(path, true, peakMb);
    const double perPointOne = peakBytesPerPoint(path, false, peakOneMb);
    std::printf("one thread               %7.3f s  (%lld points, %.0f ns a line)\n", median(one), onePoints,
                median(one) / double(lines) * 1e9);
    std::printf("in parts on every core   %7.3f s  (%.2f x one thread)\n", median(parts), median(one) / median(parts));
    std::printf("mawk, both columns       %7.3f s  (parts: %.2f x mawk's time)\n", median(awk), median(parts) / median(awk));
    std::printf("on the Charts page       %7.3f s  (%lld points of the first curve, longest window pause %.3f s)\n",
                median(page), shown, *std::max_element(pause.begin(), pause.end()));
    std::printf("peak memory in parts     %7.0f MB, %.1f B a point beyond the process's own (one thread: %.0f MB, %.1f B)\n",
                peakMb, perPoint, peakOneMb, perPointOne);

    printBenchRow(formatted("tab-separated log of %lld lines x 2 columns, read into curve data", lines),
                  formatted("%.3f s on every core (%.2f x mawk); %.3f s on one thread", median(parts),
                            median(parts) / median(awk), median(one)),
                  formatted("mawk summing both columns %.3f s", median(awk)), "-");
    printBenchRow("that log on the Charts page", formatted("%.3f s", median(page)), "-", "-");
    printBenchRow("longest window pause while loading it",
                  formatted("%.3f s", *std::max_element(pause.begin(), pause.end())), "-", "at most 0.050 s");
    printBenchRow("peak memory reading that log in parts", formatted("%.0f MB, %.1f B a point", peakMb, perPoint),
                  formatted("one thread: %.0f MB, %.1f B a point", peakOneMb, perPointOne),
                  "at most 24 B a point beyond the program's own");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--peak") == 0)
        return measurePeak(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "1") == 0);
    const qint64 lines = argc > 1 ? std::max<qint64>(1, atoll(argv[1])) : DefaultLines;
    QTemporaryDir dir;
    const qint64 needed = lines * BytesPerLine + (qint64(1) << 30);
    const qint64 free = QStorageInfo(dir.path()).bytesAvailable();
    if (free < needed) {
        std::printf("bench_tablog: %.1f GB free below %s, %.1f GB needed; nothing measured\n", free / 1e9,
                    qPrintable(dir.path()), needed / 1e9);
        return 0;
    }
    benchTabLog(dir.filePath(QStringLiteral("Log.txt")), lines);
    return 0;
}
