/*
 * Times log imports in two ways. The references and the export tool run as child processes, timed
 * from before their start until they exit. The page loads run in this process on a fresh
 * ChartsPage, where timedLoad calls the given opener, waits for a redraw and watches the event
 * loop meanwhile, so they need a running QApplication.
 */
#include "bench/LogImportTiming.h"

#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <functional>

namespace {

double runSeconds(const QString &program, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // A run gets ten minutes; a timeout or a non-zero exit code ends the benchmark, so that no
    // failed run is counted as a time.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("%s did not run", qPrintable(program));
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

double mawkSeconds(const QStringList &paths, const QString &separator, int field)
{
    return runSeconds(QStringLiteral("mawk"), QStringList{QStringLiteral("-F") + separator,
                                                          QStringLiteral("{s+=$%1} END {print s}").arg(field)} + paths);
}

namespace {

// From `open` on a shown page to the end of the first redraw after it.
PageLoad timedLoad(const std::function<void(ChartsPage &)> &open)
{
    PageLoad load;
    ChartsPage page;
    page.resize(1200, 800);
    page.show();
    // Lets the page handle its first show before the clocks start, so that this work stays out of
    // the load time.
    QApplication::processEvents();
    QElapsedTimer sinceTick;
    QTimer ticks;
    // The timer can fire only when events are handled, so the gap between two ticks shows how long
    // the window was stuck: an opener that blocks for 200 ms delays the next tick by about that
    // much. An idle loop still shows about 5 ms.
    QObject::connect(&ticks, &QTimer::timeout, &page, [&] {
        load.longestPause = std::max(load.longestPause, sinceTick.nsecsElapsed() / 1e9);
        sinceTick.restart();
    });
    ticks.start(5);
    sinceTick.start();
    QElapsedTimer timer;
    timer.start();
    open(page);
    bool drawn = false;
    // Connected only after the opener returns, so a draw made during the load does not end the
    // wait. The replot asked for next makes sure that a draw still follows.
    QObject::connect(page.chart(), &ChartView::afterDraw, &page, [&drawn] { drawn = true; });
    page.chart()->scheduleReplot();
    while (!drawn)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Paints the widget at once, so the time includes bringing the finished plot onto it.
    page.chart()->plot()->repaint();
    load.seconds = timer.nsecsElapsed() / 1e9;
    load.points = page.chartModel()->seriesCount() > 0 ? page.chartModel()->series(0)->count() : 0;
    return load;
}

} // namespace

PageLoad loadOnPage(const QString &path, bool folders)
{
    return timedLoad([&](ChartsPage &page) {
        if (folders)
            page.openLogFolders(path);
        else
            page.openSingleLog(path);
    });
}

PageLoad loadTableOnPage(const QString &path)
{
    qint64 points = 0;
    // Points are summed inside the opener, while the page still exists; the sum then replaces the
    // first curve's count that timedLoad filled in.
    PageLoad load = timedLoad([&](ChartsPage &page) {
        page.importTable(path);
        for (int series = 0; series < page.chartModel()->seriesCount(); ++series)
            points += page.chartModel()->series(series)->count();
    });
    load.points = points;
    return load;
}

double exportSummarySeconds(const QString &path, bool folders)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/kestrova-export/kestrova-export");
    QStringList arguments{QStringLiteral("--summary"), path};
    if (folders)
        arguments.prepend(QStringLiteral("--folders"));
    return runSeconds(program, arguments);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: of four, the third smallest.
    return values[values.size() / 2];
}
