// How long live curves take to fill and redraw: 20 curves of 90000 points,
// then the steady state where every new point pushes the oldest out, and how
// the GUI thread fares while 20 channels deliver a point every 10 ms.
#include "TChartModel.h"
#include "TChartView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kSeries = 20;
constexpr int kPoints = TChartSeries::kMaxLivePoints;
constexpr double kStart = 44986.5;
constexpr double kTenMs = 0.01 / 86400.0;

QString Title(int series)
{
    return QStringLiteral("Channel %1").arg(series);
}

void FeedRound(TChartModel &model, int index)
{
    for (int s = 0; s < kSeries; ++s) {
        const double y = std::sin(index * 0.001 + s) * 100;
        model.FeedPoint(Title(s), kStart + index * kTenMs, y, Title(s) + QStringLiteral(" %1").arg(y, 0, 'f', 2),
                        0x00FFFF);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TChartView view;
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    TChartModel &model = *view.Model();

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kPoints; ++i)
        FeedRound(model, i);
    const qint64 feedMs = clock.elapsed();

    clock.restart();
    view.ReplotNow();
    const qint64 firstReplotMs = clock.elapsed();

    constexpr int kTicks = 100;
    clock.restart();
    for (int t = 0; t < kTicks; ++t) {
        FeedRound(model, kPoints + t);
        view.ReplotNow();
    }
    const double tickMs = double(clock.elapsed()) / kTicks;

    // With a fixed window the axes need not scan every point for their range.
    view.SetZoomWindow(view.ZoomWindow());
    clock.restart();
    for (int t = 0; t < kTicks; ++t) {
        FeedRound(model, kPoints + kTicks + t);
        view.ReplotNow();
    }
    const double fixedTickMs = double(clock.elapsed()) / kTicks;

    // Live: points every 10 ms through the coalesced replot; a 5 ms probe timer
    // measures how late the event loop serves it (what an operator's click would wait).
    view.FitBest();
    int next = kPoints + 2 * kTicks;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] { FeedRound(model, next++); });
    QElapsedTimer probeClock;
    qint64 worstLateMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstLateMs = std::max(worstLateMs, probeClock.restart() - 5);
    });
    constexpr int kLiveMs = 3000;
    const int replotsBefore = view.ReplotCount();
    feeder.start(10);
    probe.start(5);
    probeClock.start();
    QElapsedTimer live;
    live.start();
    while (live.elapsed() < kLiveMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    feeder.stop();
    probe.stop();
    const double replotsPerSecond = (view.ReplotCount() - replotsBefore) * 1000.0 / kLiveMs;

    std::printf("feed %d curves x %d points: %lld ms (%.0f points/s)\n", kSeries, kPoints, qint64(feedMs),
                feedMs > 0 ? double(kSeries) * kPoints * 1000.0 / double(feedMs) : 0.0);
    std::printf("first replot with %d points: %lld ms\n", kSeries * kPoints, qint64(firstReplotMs));
    std::printf("steady state, one point per curve then replot: %.2f ms per tick\n", tickMs);
    std::printf("the same with a fixed zoom window: %.2f ms per tick\n", fixedTickMs);
    std::printf("live, %d curves fed every 10 ms for %d ms: %.1f replots/s, event loop late by at most %lld ms\n",
                kSeries, kLiveMs, replotsPerSecond, qint64(worstLateMs));
    return 0;
}
