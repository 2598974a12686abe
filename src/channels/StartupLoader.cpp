#include "channels/StartupLoader.h"

#include "acquisition/polling/ChannelSlot.h"
#include "acquisition/polling/PortRegistry.h"
#include "channels/ChannelController.h"
#include "channels/ChannelViews.h"
#include "charts/model/ChartModel.h"
#include "charts/model/CurveBreaks.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/MessageSeam.h"
#include "config/StartupOptions.h"
#include "config/datalog/DataLogFormat.h"
#include "service/StoredChannelLoader.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

// Number formats of the value-format list ("0", "0.0" ... "0.000000").
constexpr int MaxFormatDecimals = 6;

// How the label of a restored point reads: the channel name and the value in the
// channel's value format; none when the format index is not a list entry (the
// label then carries the value as logged).
std::optional<LabelFormat> restoredLabelFormat(const QString &channelName, int decimalsIndex,
                                               const QString &decimalPoint)
{
    if (decimalsIndex < 0 || decimalsIndex > MaxFormatDecimals)
        return std::nullopt;
    return LabelFormat{channelName + QLatin1Char(' '), decimalsIndex, decimalPoint};
}

// The longest step a refilled curve bridges. A channel that logs only changes
// leaves out repeated values: there a long step is a steady value, no outage.
double refillBridge(const ChannelSlot &slot, const std::vector<DataLogPoints> &files)
{
    if (slot.logOnlyChanges)
        return 0;
    constexpr double MsPerDay = 86400000.0;
    std::vector<double> steps;
    for (const DataLogPoints &file : files)
        CurveBreaks::addSteps(file.x, steps);
    return CurveBreaks::longestBridge(slot.readInterval / MsPerDay, CurveBreaks::median(steps));
}

} // namespace

StartupLoader::StartupLoader(PortRegistry &portRegistry, ChannelController &channelController,
                               ChannelViews &channelViews)
    : registry(portRegistry), controller(channelController), views(channelViews)
{
}

void StartupLoader::setSplashFactory(std::function<std::unique_ptr<StartupSplash>()> factory)
{
    splashFactory = std::move(factory);
}

void StartupLoader::setTrayIconShower(std::function<void()> show)
{
    showTrayIcon = std::move(show);
}

void StartupLoader::loadStoredChannels()
{
    // The dialog's constructor has filled its port list and shows its first page.
    StoredChannelLoader loader(registry, this);
    loader.loadStoredChannels();
    m_problems = loader.problems();
    if (!m_problems.isEmpty())
        MessageSeam::current().show(QStringLiteral("Warning"), startupWarningText(m_problems));
}

void StartupLoader::restoreChannelData(bool graphStartup)
{
    StoredChannelLoader(registry, this).resumeChannels(graphStartup);
}

void StartupLoader::loadingBegins(const StartupOptions &options, int portSteps)
{
    if (splashFactory)
        splash = splashFactory();
    if (splash && options.showSplash)
        splash->showNow();
    if (options.hideIconTray && showTrayIcon)
        showTrayIcon();
    if (splash)
        splash->setChannelsProgress(0, portSteps);
}

void StartupLoader::portBegins(int deviceIndex, int portSteps, int channelSteps)
{
    if (splash) {
        splash->setChannelsProgress(deviceIndex, portSteps);
        splash->setChannelDataProgress(0, channelSteps);
    }
}

void StartupLoader::channelStep(int done, int steps)
{
    if (splash)
        splash->setChannelDataProgress(done, steps);
}

void StartupLoader::channelRegistered(const RegisteredChannel &channel, const ChannelFileFields &fields)
{
    controller.showLoadedChannel(channel, fields);
}

DataLogPoints::Texts StartupLoader::logTexts(const ChannelSlot &slot) const
{
    // The logged value texts are needed only for labels the value format does not make.
    return restoredLabelFormat(slot.channelName, slot.decimalsIndex, systemDecimalPoint())
               ? DataLogPoints::Texts::Dropped
               : DataLogPoints::Texts::Kept;
}

void StartupLoader::channelResumed(ChannelPosition position, const std::vector<DataLogPoints> &files,
                                   bool graphStartup)
{
    const ChannelSlot &slot = registry.slot(position);
    const QString name = slot.channelName;
    const std::optional<LabelFormat> labelFormat =
        restoredLabelFormat(name, slot.decimalsIndex, systemDecimalPoint());

    int total = 0;
    for (const DataLogPoints &file : files)
        total += file.count();
    // A live curve holds the newest MaxLivePoints points; older ones would only be dropped again.
    const int skip = std::max(0, total - ChartSeries::MaxLivePoints);
    const double longestBridge = refillBridge(slot, files);

    for (const ChartBinding &binding : slot.chartBindings()) {
        GraphWindow *window = views.graphWindow(binding.window);
        if (!window)
            continue;
        ChartModel &model = *window->chartModel();
        ChartSeries *series = model.findSeriesByTitle(name);
        if (series && graphStartup)
            continue;
        if (!series)
            series = model.addSeries(name, views.chartColours(position).point);

        model.beginUpdate();
        series->reserve(series->count() + total - skip);
        std::optional<double> previous;
        if (series->count() > 0 && !series->last().isNull)
            previous = series->last().x;
        int index = 0;
        for (const DataLogPoints &file : files) {
            for (int i = 0; i < file.count(); ++i, ++index) {
                if (index < skip)
                    continue;
                const double x = file.x[size_t(i)];
                const double y = file.y[size_t(i)];
                // The line breaks where the live curve broke: a stop or an outage.
                if (previous && CurveBreaks::breaksBetween(*previous, x, longestBridge))
                    series->addPoint(*previous, 0, QString(), true);
                previous = x;
                if (labelFormat)
                    series->addPoint(x, y, *labelFormat);
                else
                    series->addSample(Sample{x, y, file.valueTexts[size_t(i)]});
            }
        }
        model.endUpdate();
        if (!files.empty())
            window->chart()->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
    }
}

void StartupLoader::portsOpened()
{
    views.expandTree();
}

void StartupLoader::loadingEnds()
{
    if (splash)
        splash->hideAndClose();
    splash.reset();
}

void StartupLoader::pause()
{
    // Events keep flowing (the splash repaints), and nothing else waits on this.
    // The event loop wakes up on whole milliseconds, late rather than early, and
    // hundreds of pauses add that up: it runs until the last millisecond, which
    // is slept to the point.
    const QDeadlineTimer end(PauseMs, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer::singleShot(PauseMs - 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (const qint64 rest = end.remainingTimeNSecs(); rest > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
}
