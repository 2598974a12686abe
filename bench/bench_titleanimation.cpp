// What the animated title chart costs: the main window with no channel, its
// title animation running (20 steps a second) through one whole swing of its
// zoom, offscreen; CPU of the whole process against the same window with the
// animation stopped.
#include "app/MainWindow.h"
#include "bench/BenchTable.h"
#include "bench/CpuMeter.h"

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
    // The zoom swings from 100 % up to 201 %, down to 1 % and back: 400 steps. Any
    // shorter stretch from the start sees the box mostly large, a dearer frame.
    const int animatedSeconds = argc > 1 ? QString(argv[1]).toInt() : 400 / 20;
    const int stillSeconds = argc > 1 ? animatedSeconds : 10;

    MainWindow window;
    window.resize(1351, 800);
    window.show();
    processCpuWhile(1000);
    QTimer *animation = window.titleAnimationTimer();
    if (!animation->isActive())
        animation->start();
    const double animated = processCpuWhile(animatedSeconds * 1000);
    animation->stop();
    const double still = processCpuWhile(stillSeconds * 1000);

    std::printf("main window %dx%d, no channel: title animation running %.1f %% of a core (%d s), "
                "stopped %.1f %% (%d s)\n",
                window.width(), window.height(), animated, animatedSeconds, still, stillSeconds);
    printBenchRow("no channel, title animation running (whole process)", formatted("%.1f %% of a core", animated),
                  formatted("%.1f %% with the animation stopped", still), "at most 3 % of a core");
    return 0;
}
