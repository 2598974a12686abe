// How long live curves take to fill and redraw: 20 curves of 90000 points,
// then the steady state where every new point pushes the oldest out, and how
// the GUI thread fares while 20 channels deliver a point every 10 ms.
#include "ChartModel.h"
#include "ChartView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int Series = 20;
constexpr int Points = ChartSeries::MaxLivePoints;
constexpr double Start = 44986.5;
constexpr double TenMs = 0.01 / 86400.0;

QString title(int series)
{
    return QStringLiteral("Channel %1").arg(series);
}

void feedRound(ChartModel &model, int index)
{
    for (int s = 0; s < Series; ++s) {
        const double y = std::sin(index * 0.001 + s) * 100;
        model.feedPoint(title(s), Start + index * TenMs, y, title(s) + QStringLiteral(" %1").arg(y, 0, 'f', 2),
                        0x00FFFF);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ChartView view;
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    ChartModel &model = *view.model();

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Points; ++i)
        feedRound(model, i);
    const qint64 feedMs = clock.elapsed();

    clock.restart();
    view.replotNow();
    const qint64 firstReplotMs = clock.elapsed();

    constexpr int Ticks = 100;
    clock.restart();
    for (int t = 0; t < Ticks; ++t) {
        feedRound(model, Points + t);
        view.replotNow();
    }
    const double tickMs = double(clock.elapsed()) / Ticks;

    // With a fixed window the axes need not scan every point for their range.
    view.setZoomWindow(view.zoomWindow());
    clock.restart();
    for (int t = 0; t < Ticks; ++t) {
        feedRound(model, Points + Ticks + t);
        view.replotNow();
    }
    const double fixedTickMs = double(clock.elapsed()) / Ticks;

    // Live: points every 10 ms through the coalesced replot; a 5 ms probe timer
    // measures how late the event loop serves it (what an operator's click would wait).
    view.fitBest();
    int next = Points + 2 * Ticks;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] { feedRound(model, next++); });
    QElapsedTimer probeClock;
    qint64 worstLateMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstLateMs = std::max(worstLateMs, probeClock.restart() - 5);
    });
    constexpr int LiveMs = 3000;
    const int replotsBefore = view.replotCount();
    feeder.start(10);
    probe.start(5);
    probeClock.start();
    QElapsedTimer live;
    live.start();
    while (live.elapsed() < LiveMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    feeder.stop();
    probe.stop();
    const double replotsPerSecond = (view.replotCount() - replotsBefore) * 1000.0 / LiveMs;

    std::printf("feed %d curves x %d points: %lld ms (%.0f points/s)\n", Series, Points, qint64(feedMs),
                feedMs > 0 ? double(Series) * Points * 1000.0 / double(feedMs) : 0.0);
    std::printf("first replot with %d points: %lld ms\n", Series * Points, qint64(firstReplotMs));
    std::printf("steady state, one point per curve then replot: %.2f ms per tick\n", tickMs);
    std::printf("the same with a fixed zoom window: %.2f ms per tick\n", fixedTickMs);
    std::printf("live, %d curves fed every 10 ms for %d ms: %.1f replots/s, event loop late by at most %lld ms\n",
                Series, LiveMs, replotsPerSecond, qint64(worstLateMs));
    return 0;
}
