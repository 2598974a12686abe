// How long a data log of a million lines takes from the disk to the Charts page,
// measured against awk summing the value column of the same file.
//
//   build/bench/bench_logimport [lines]
//
// Prints: awk's time, the time to read the file into curve data, the time until
// the curve is drawn on the page, and a folder walk of 100 files of 10 000 lines.

#include "charts/logs/LogFileLoad.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"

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

constexpr double FirstDay = 45000.0;
constexpr double OneSecond = 1.0 / 86400.0;
constexpr int Runs = 3;

void writeDataLog(const QString &path, const QString &title, int lines, int firstNumber = 1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = (title + "\r\nm3/h\r\n2\r\n").toLatin1();
    char line[96];
    for (int i = 0; i < lines; ++i) {
        const int n = firstNumber + i;
        const int length = std::snprintf(line, sizeof line, "%d;%016.10f;%.2f\r\n", n, FirstDay + n * OneSecond,
                                         20.0 + (n % 1000) / 100.0);
        text.append(line, length);
        if (text.size() > (1 << 22)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
}

double awkSeconds(const QString &path)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess awk;
        awk.start(QStringLiteral("awk"), {QStringLiteral("-F;"), QStringLiteral("{s+=$3} END {print s}"), path});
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Flow_1.txt"));
    writeDataLog(path, QStringLiteral("Flow"), lines);
    std::printf("data log: %d lines, %.1f MB\n", lines, QFile(path).size() / 1e6);

    const double awk = awkSeconds(path);
    size_t parsed = 0;
    const double parse = parseSeconds(path, parsed);
    int shown = 0;
    double pause = 0;
    const double screen = onScreenSeconds(path, shown, pause);
    std::printf("awk -F';' '{s+=$3}'      %7.3f s\n", awk);
    std::printf("read into curve data     %7.3f s  (%zu points, %.2f x awk)\n", parse, parsed, parse / awk);
    std::printf("on the Charts page       %7.3f s  (%d points, %.3f s after awk's time)\n", screen, shown,
                screen - awk);
    std::printf("longest pause of the window while loading: %.3f s\n", pause);

    // A run of 100 files of 10 000 lines in 10 folders, read by the folder walk.
    const QString root = dir.filePath(QStringLiteral("Log"));
    for (int folder = 1; folder <= 10; ++folder) {
        QDir().mkpath(QStringLiteral("%1/Tank_%2").arg(root).arg(folder));
        for (int file = 1; file <= 10; ++file)
            writeDataLog(QStringLiteral("%1/Tank_%2/Tank_%3.txt").arg(root).arg(folder).arg(file), QStringLiteral("Tank"),
                         10000, ((folder - 1) * 10 + file - 1) * 10000 + 1);
    }
    ChartsPage page;
    page.show();
    QElapsedTimer timer;
    timer.start();
    page.openLogFolders(root + QStringLiteral("/Tank_1/Tank_1.txt"));
    std::printf("folder walk, 100 files   %7.3f s  (%d points in one curve)\n", timer.nsecsElapsed() / 1e9,
                page.chartModel()->series(0)->count());
    return 0;
}
