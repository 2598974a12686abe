// Live curves at their largest: 10 curves of 90000 points in one chart.
//   - the first draw and the steady redraw (every curve gets a point, the oldest
//     goes), beside a plain QCustomPlot with the same curves in the same run;
//   - memory per point (heap in use, the drawing copy included), beside the
//     plain QCustomPlot's own;
//   - the event loop while the curves get a point every 10 ms.
#include "bench/BenchTable.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <qcustomplot.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int Series = 10;
constexpr int Points = ChartSeries::MaxLivePoints;
constexpr int Ticks = 50;
constexpr double Start = 44986.5;
constexpr double TenMs = 0.01 / 86400.0;

QString title(int series)
{
    return QStringLiteral("Channel %1").arg(series);
}

double valueAt(int index, int series)
{
    return std::round(std::sin(index * 0.001 + series) * 1000) / 10;
}

void feedRound(ChartModel &model, int index)
{
    for (int s = 0; s < Series; ++s) {
        const double y = valueAt(index, s);
        model.feedPoint(title(s), Sample{Start + index * TenMs, y, QString::number(y, 'f', 1)}, 0x00FFFF);
    }
}

size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped on their own
}

// The plain QCustomPlot: the same curves, appended and trimmed the way its
// real-time demo does.
struct PlainPlot {
    QCustomPlot plot;
    std::vector<QCPGraph *> graphs;

    PlainPlot()
    {
        plot.resize(1200, 700);
        plot.xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
        plot.legend->setVisible(true);
        for (int s = 0; s < Series; ++s) {
            QCPGraph *graph = plot.addGraph();
            graph->setName(title(s));
            graph->setPen(QPen(Qt::yellow));
            graphs.push_back(graph);
        }
    }
    void fill()
    {
        for (int s = 0; s < Series; ++s) {
            QVector<double> keys(Points), values(Points);
            for (int i = 0; i < Points; ++i) {
                keys[i] = Start + i * TenMs;
                values[i] = valueAt(i, s);
            }
            graphs[size_t(s)]->setData(keys, values, true);
        }
    }
    void tick(int index)
    {
        for (int s = 0; s < Series; ++s) {
            graphs[size_t(s)]->addData(Start + index * TenMs, valueAt(index, s));
            graphs[size_t(s)]->data()->removeBefore(Start + (index - Points + 1) * TenMs - TenMs / 2);
        }
        plot.rescaleAxes();
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    // Plain QCustomPlot first, measured alone.
    double plainFirstMs = 0, plainTickMs = 0, plainBytes = 0;
    {
        const size_t before = heapInUse();
        PlainPlot plain;
        plain.plot.show();
        QApplication::processEvents();
        plain.fill();
        QElapsedTimer clock;
        clock.start();
        plain.plot.rescaleAxes();
        plain.plot.replot(QCustomPlot::rpImmediateRefresh);
        plainFirstMs = double(clock.nsecsElapsed()) / 1e6;
        plainBytes = double(heapInUse() - before) / (double(Series) * Points);
        clock.restart();
        for (int t = 0; t < Ticks; ++t)
            plain.tick(Points + t);
        plainTickMs = double(clock.nsecsElapsed()) / 1e6 / Ticks;
    }

    const size_t before = heapInUse();
    ChartView view;
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    ChartModel &model = *view.model();

    QElapsedTimer clock;
    clock.start();
    model.beginUpdate();
    for (int i = 0; i < Points; ++i)
        feedRound(model, i);
    model.endUpdate();
    const double feedMs = double(clock.nsecsElapsed()) / 1e6;

    // A redraw is timed until the plot is on the widget, as the reference's immediate refresh.
    clock.restart();
    view.replotNow();
    view.plot()->repaint();
    const double firstMs = double(clock.nsecsElapsed()) / 1e6;
    const double bytesPerPoint = double(heapInUse() - before) / (double(Series) * Points);

    clock.restart();
    for (int t = 0; t < Ticks; ++t) {
        feedRound(model, Points + t);
        view.replotNow();
        view.plot()->repaint();
    }
    const double tickMs = double(clock.nsecsElapsed()) / 1e6 / Ticks;

    // Live: points every 10 ms through the coalesced replot; a 5 ms probe timer
    // measures how late the event loop serves it (what an operator's click would wait).
    int next = Points + Ticks;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] { feedRound(model, next++); });
    QElapsedTimer probeClock;
    qint64 worstLateMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { worstLateMs = std::max(worstLateMs, probeClock.restart() - 5); });
    constexpr int LiveMs = 3000;
    const int replotsBefore = view.replotCount();
    feeder.start(10);
    probe.start(5);
    probeClock.start();
    QEventLoop loop;
    QTimer::singleShot(LiveMs, &loop, &QEventLoop::quit);
    loop.exec();
    feeder.stop();
    probe.stop();
    const double replotsPerSecond = (view.replotCount() - replotsBefore) * 1000.0 / LiveMs;

    std::printf("feed %d curves x %d points: %.0f ms\n", Series, Points, feedMs);
    std::printf("first draw: %.1f ms (plain QCustomPlot %.1f ms); steady redraw %.1f ms (plain %.1f ms)\n", firstMs,
                plainFirstMs, tickMs, plainTickMs);
    std::printf("heap per point, drawing copy included: %.1f B (plain QCustomPlot %.1f B)\n", bytesPerPoint,
                plainBytes);
    std::printf("live, %d curves fed every 10 ms for %d ms: %.1f redraws/s, event loop late by at most %lld ms\n",
                Series, LiveMs, replotsPerSecond, qint64(worstLateMs));
    printBenchRow("steady redraw of 10 x 90 000 points", formatted("%.1f ms", tickMs),
                  formatted("%.1f ms plain QCustomPlot", plainTickMs), "-");
    printBenchRow("first draw of 10 x 90 000 points", formatted("%.1f ms", firstMs),
                  formatted("%.1f ms plain QCustomPlot", plainFirstMs), "at most twice a steady redraw");
    printBenchRow("bytes per chart point, drawing copy included", formatted("%.1f B", bytesPerPoint),
                  formatted("%.1f B plain QCustomPlot", plainBytes), "at most 40 B");
    return 0;
}
