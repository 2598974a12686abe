// Redraws of a year of 1 s data on the Charts page: one curve of 31.5 million
// points, redrawn at full view, at a day, at a minute, panned at a day's zoom and
// zoomed in steps from the year to two weeks, beside the same page redrawing one
// curve of 90 000 points (a live curve at its longest) over the same year, which
// makes nearly the same picture at full view from 350 times fewer points. A redraw is
// timed until the plot is on the widget, the value grid's update after it included.
#include "bench/BenchTable.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr double Start = 46023.0; // 2026-01-01
constexpr double Second = 1.0 / 86400.0;
constexpr int YearPoints = 365 * 86400;
constexpr int LivePoints = ChartSeries::MaxLivePoints;
constexpr int Rounds = 9;

// A day's swing, a slower drift and a little noise over a year, a point every
// `step` seconds; an outage of an hour each month.
void fillCurve(ChartSeries &series, int points, int step)
{
    series.reserve(points);
    uint32_t noise = 12345;
    for (int n = 0; n < points; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const int i = n * step;
        const double x = Start + i * Second;
        if (i % (30 * 86400) >= 3600 && i % (30 * 86400) < 7200) {
            if (i % (30 * 86400) < 3600 + step)
                series.addPoint(x, 0, QString(), true);
            continue;
        }
        const double y = 50 + 20 * std::sin(i * 2 * M_PI / 86400) + 10 * std::sin(i * 2 * M_PI / (86400 * 90)) +
                         double(noise >> 24) / 64.0;
        series.addPoint(x, std::round(y * 10) / 10);
    }
}

double timedRedraw(ChartsPage &page)
{
    QElapsedTimer clock;
    clock.start();
    page.chart()->replotNow();
    page.chart()->plot()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median of Rounds redraws, each after `change` (which may do nothing).
template <class Change>
double medianRedraw(ChartsPage &page, Change change)
{
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        change(i);
        times.push_back(timedRedraw(page));
    }
    return median(times);
}

struct Figures {
    double first = 0, full = 0, day = 0, minute = 0, pan = 0, zoom = 0;
};

Figures measure(int points)
{
    ChartsPage page;
    page.resize(1400, 800);
    page.show();
    QApplication::processEvents();
    ChartModel &model = *page.chartModel();
    model.beginUpdate();
    ChartSeries *series = model.addSeries(QStringLiteral("Flow"), 0x00FFFF);
    fillCurve(*series, points, YearPoints / points);
    model.endUpdate();
    ChartView &chart = *page.chart();
    Figures figures;
    figures.first = timedRedraw(page);
    figures.full = medianRedraw(page, [](int) {});
    const double middle = Start + 180;
    figures.day = medianRedraw(page, [&](int) { chart.setBottomAxisWindow(middle, middle + 1); });
    figures.minute = medianRedraw(page, [&](int) { chart.setBottomAxisWindow(middle, middle + 60 * Second); });
    figures.pan = medianRedraw(page, [&](int i) {
        const double from = middle + i * 0.1;
        chart.setBottomAxisWindow(from, from + 1);
    });
    figures.zoom = medianRedraw(page, [&](int i) {
        const double span = 365.0 / std::pow(1.5, i);
        chart.setBottomAxisWindow(middle - span / 2, middle + span / 2);
    });
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const Figures live = measure(LivePoints);
    const Figures year = measure(YearPoints);
    std::printf("90 000 points: first %.1f ms, full view %.1f ms, day %.1f, minute %.1f, pan %.1f, zoom %.1f ms\n",
                live.first, live.full, live.day, live.minute, live.pan, live.zoom);
    std::printf("a year (%d points): first %.1f ms, full view %.1f ms, day %.1f, minute %.1f, pan %.1f, zoom %.1f ms\n",
                YearPoints, year.first, year.full, year.day, year.minute, year.pan, year.zoom);
    const std::string reference = formatted("%.1f ms for 90 000 points over the year", live.full);
    const std::string goal = "at most twice the redraw of 90 000 points";
    printBenchRow("redraw of a year of 1 s data, full view", formatted("%.1f ms", year.full), reference, goal);
    printBenchRow("redraw of a year of 1 s data, a day", formatted("%.1f ms", year.day), reference, goal);
    printBenchRow("redraw of a year of 1 s data, a minute", formatted("%.1f ms", year.minute), reference, goal);
    printBenchRow("redraw of a year of 1 s data, panned at a day", formatted("%.1f ms", year.pan), reference, goal);
    printBenchRow("redraw of a year of 1 s data, zoomed from a year to two weeks",
                  formatted("%.1f ms", year.zoom), reference, goal);
    printBenchRow("first draw of a year of 1 s data", formatted("%.1f ms", year.first),
                  formatted("%.1f ms for 90 000 points", live.first), "-");
    return 0;
}
