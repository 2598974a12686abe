// What the animated title chart costs: the main window with no channel, its
// title animation running (20 steps a second), offscreen; CPU of the whole
// process against the same window with the animation stopped.
#include "BenchTable.h"
#include "CpuMeter.h"
#include "MainWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

double processCpuWhile(int milliseconds)
{
    CpuMeter meter(CpuMeter::Scope::Process);
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return meter.percentOfCore();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 10;

    MainWindow window;
    window.resize(1351, 800);
    window.show();
    processCpuWhile(1000);
    QTimer *animation = window.titleAnimationTimer();
    if (!animation->isActive())
        animation->start();
    const double animated = processCpuWhile(seconds * 1000);
    animation->stop();
    const double still = processCpuWhile(seconds * 1000);

    std::printf("main window %dx%d, no channel, %d s each: title animation running %.1f %% of a core, "
                "stopped %.1f %%\n",
                window.width(), window.height(), seconds, animated, still);
    printBenchRow("no channel, title animation running (whole process)", formatted("%.1f %% of a core", animated),
                  formatted("%.1f %% with the animation stopped", still), "at most 3 % of a core");
    return 0;
}
