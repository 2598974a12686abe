// The live display at 20 channels x 10 ms on one Modbus TCP node: the main
// window, the channel dialog and the start-up loader as the program builds them,
// offscreen, the channels loaded from a base folder on the simulator. Prints
// the GUI thread's CPU and how old the points are when the shown graph window
// draws them (from the request to the redraw): every point at the first redraw
// that shows it, and the newest point at each redraw.
#include "acquisition/polling/PortRegistry.h"
#include "app/MainWindow.h"
#include "app/MainWindowChannelViews.h"
#include "bench/BenchBaseFolder.h"
#include "bench/BenchTable.h"
#include "bench/CpuMeter.h"
#include "bench/Simulator.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/StartupLoader.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/datalog/DataLogFormat.h"

#include <QApplication>
#include <QFileInfo>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Channels = 20;

// Calls `painted` right after each paint of a widget is done.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget *widget, std::function<void()> painted) : painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || inPaint)
            return false;
        inPaint = true;
        watched->event(event);
        inPaint = false;
        painted();
        return true;
    }

private:
    std::function<void()> painted;
    bool inPaint = false;
};
constexpr double MsPerDay = 86400000.0;

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(share * double(values.size()))) - 1)];
}

} // namespace

int main(int argc, char *argv[])
{
    // A quiet place for the logs: the channel dialog's folder list watches the folders it shows.
    const QString buildDir = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    QTemporaryDir work(buildDir + "/bench-live-XXXXXX");
    const QString home = work.filePath("home");
    qputenv("KESTROVA_HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toLocal8Bit());
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 10;
    Simulator simulator;
    if (!simulator.isReady())
        return 1;
    writeBenchBaseFolder(home, simulator.port(), Channels, tenMillisecondsText());

    MainWindow mainWindow;
    PortRegistry registry(&mainWindow);
    mainWindow.setPortRegistry(&registry);
    ChannelDialog channelDialog(registry);
    MainWindowChannelViews channelViews(mainWindow);
    ChannelController channelController(registry, channelDialog, channelViews);
    StartupLoader loader(registry, channelController, channelViews);
    loader.loadStoredChannels();
    mainWindow.resize(1351, 800);
    mainWindow.show();

    // The last loaded channel's window is the one in front.
    GraphWindow *shown = mainWindow.graphWindow({0, Channels - 1});
    if (!shown)
        return 1;
    std::vector<double> ages;       // the newest point at each redraw
    std::vector<double> sampleAges; // every point, at the first redraw that shows it
    std::vector<double> pending;    // points a redraw took in, not yet painted
    double drawnUpTo = 0;
    bool measuring = false;
    QObject::connect(shown->chart(), &ChartView::afterDraw, [&] {
        const ChartSeries *own = shown->chartModel()->series(0);
        if (!own || own->count() == 0)
            return;
        for (int i = own->count() - 1; i >= 0 && own->point(i).x > drawnUpTo; --i)
            pending.push_back(own->point(i).x);
        drawnUpTo = own->last().x;
    });
    // A point is on the screen once the paint after its redraw is done.
    PaintWatcher watcher(shown->chart()->plot(), [&] {
        if (pending.empty())
            return;
        const double now = localNowDays();
        if (measuring) {
            ages.push_back((now - *std::max_element(pending.begin(), pending.end())) * MsPerDay);
            for (double x : pending)
                sampleAges.push_back((now - x) * MsPerDay);
        }
        pending.clear();
    });
    runEventsFor(2000);

    measuring = true;
    CpuMeter gui(CpuMeter::Scope::CallingThread);
    CpuMeter process(CpuMeter::Scope::Process);
    runEventsFor(seconds * 1000);
    const double guiPercent = gui.percentOfCore();
    const double processPercent = process.percentOfCore();
    measuring = false;
    const double p99 = percentile(ages, 0.99);
    const double median = percentile(ages, 0.5);
    const double sampleP99 = percentile(sampleAges, 0.99);
    const double sampleMedian = percentile(sampleAges, 0.5);

    std::printf("%d channels x 10 ms, %d s: GUI thread %.1f %% of a core (process %.1f %%); %zu redraws; "
                "%zu points drawn %.1f ms after their request (median), p99 %.1f ms; the newest point at each "
                "redraw %.1f ms (median), p99 %.1f ms\n",
                Channels, seconds, guiPercent, processPercent, ages.size(), sampleAges.size(), sampleMedian,
                sampleP99, median, p99);
    printBenchRow("GUI thread at 20 channels x 10 ms (in-process)", formatted("%.1f %% of a core", guiPercent),
                  formatted("%.1f %% whole process", processPercent), "at most 10 % of a core");
    printBenchRow("sample to screen at 20 channels x 10 ms, p99",
                  formatted("%.1f ms (median %.1f); newest point at each redraw %.1f ms", sampleP99, sampleMedian,
                            p99),
                  "-", "at most 50 ms");
    return 0;
}
