#include "channels/StartupLoader.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelViews.h"
#include "charts/model/ChartModel.h"
#include "charts/model/CurveBreaks.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "config/NodeId.h"
#include "config/NumberText.h"
#include "config/StartupOptions.h"
#include "config/ValueFile.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "config/datalog/DataLogReader.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Number formats of the value-format list ("0", "0.0" ... "0.000000").
constexpr int MaxFormatDecimals = 6;

// A "Set" item as an integer within [minimum, maximum].
std::optional<int> settingItem(const QStringList &items, int index, int minimum, int maximum)
{
    if (index >= items.size())
        return std::nullopt;
    const std::optional<int> value = integerFromText(items[index]);
    if (!value || *value < minimum || *value > maximum)
        return std::nullopt;
    return value;
}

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
    registry.setStartupLoaded(false);
    loaded.clear();
    m_problems.clear();

    // The dialog's constructor has filled its port list and shows its first page.
    QStringList devices;
    std::unique_ptr<StartupSplash> splash;
    const QString confFile = KestrovaPaths::confFile();
    ValueFile conf;
    const bool confReadable = conf.load(confFile) || !QFileInfo::exists(confFile);
    if (!confReadable)
        m_problems << conf.errorText() + QStringLiteral(" Kestrova starts without channels.");
    if (confReadable && readListKey(confFile, DevicesKey, devices) == 0) {
        const StartupOptions options = readStartupOptions();
        if (splashFactory)
            splash = splashFactory();
        if (splash && options.showSplash)
            splash->showNow();
        if (options.hideIconTray && showTrayIcon)
            showTrayIcon();
        if (splash)
            splash->setChannelsProgress(0, int(devices.size()) + 1);

        // DEVICES is written once, after loading, so a port stays listed while its channels load.
        registry.setDevices(devices);
        QStringList keptDevices;
        for (int i = 0; i < devices.size(); ++i) {
            const qsizetype before = loaded.size();
            if (!loadPort(i, devices[i], int(devices.size()) + 1, splash.get()) || loaded.size() > before)
                keptDevices << devices[i];
        }
        keepDevices(devices, keptDevices);

        restoreChannelData(options.graphStartup);
        for (const ChannelPosition &position : std::as_const(loaded))
            registry.slot(position).active.store(true, std::memory_order_release);
        // A port that cannot be opened stays closed and silent; its channels stay active.
        for (int p = 0; p < registry.portCount(); ++p) {
            if (PortWorker *thread = registry.worker(p))
                thread->openPort();
        }
        views.expandTree();
    }
    if (splash)
        splash->hideAndClose();
    registry.setStartupLoaded(true);

    if (!m_problems.isEmpty())
        MessageSeam::current().show(QStringLiteral("Warning"),
                                     QStringLiteral("Some stored settings could not be loaded:\n\n") +
                                         m_problems.join(QLatin1Char('\n')) +
                                         QStringLiteral("\n\nThe files were left as they were."));
}

// DEVICES keeps the ports that got a channel and those with something that
// failed to load, in their order; with no channel loaded it stays as it is.
void StartupLoader::keepDevices(const QStringList &stored, const QStringList &kept)
{
    QStringList devices;
    for (const QString &port : kept) {
        if (!devices.contains(port))
            devices << port;
    }
    registry.setDevices(devices);
    if (!loaded.isEmpty() && devices != stored)
        writeListKey(KestrovaPaths::confFile(), DevicesKey, devices);
}

bool StartupLoader::loadPort(int deviceIndex, const QString &portId, int portSteps, StartupSplash *splash)
{
    // A second worker on the same device would only fight the first for it.
    if (registry.hasPort(portId)) {
        m_problems << QStringLiteral("The port %1 is listed twice in DEVICES; it was loaded once.").arg(portId);
        return true;
    }
    const int index = registry.registerPort(portId);
    if (index < 0) {
        m_problems << QStringLiteral("The port %1 was not loaded: no more ports can be added.").arg(portId);
        return false;
    }
    applyPortSettings(*registry.worker(index), portId);

    QStringList names;
    if (readListKey(KestrovaPaths::confFile(), portChannelsKey(portId), names) != 0)
        return true;
    const int steps = 2 * int(names.size());
    if (splash) {
        splash->setChannelsProgress(deviceIndex, portSteps);
        splash->setChannelDataProgress(0, steps);
    }
    int progress = 0;
    bool allLoaded = true;
    for (const QString &name : std::as_const(names)) {
        if (splash)
            splash->setChannelDataProgress(++progress, steps);
        if (!loadChannel(portId, name)) {
            allLoaded = false;
            registry.addUnloadedChannel(index, name);
        }
        pause();
        if (splash)
            splash->setChannelDataProgress(++progress, steps);
    }
    pause();
    return allLoaded;
}

bool StartupLoader::loadChannel(const QString &portId, const QString &channelName)
{
    const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName);
    if (!path) {
        m_problems << QStringLiteral("The channel %1 was not loaded: %2")
                        .arg(channelName, KestrovaPaths::channelNameProblem(channelName));
        return false;
    }
    if (!QFileInfo::exists(*path)) {
        forgetChannel(portId, channelName);
        return true;
    }
    const ChannelFileLoad load = loadChannelFile(*path);
    if (!load.loaded) {
        m_problems << QStringLiteral("The channel %1 was not loaded: its channel file cannot be read.").arg(channelName);
        return false;
    }
    if (!load.error.isEmpty()) {
        m_problems << QStringLiteral("The channel %1 was not loaded: %2").arg(channelName, load.error);
        return false;
    }
    QString problem;
    const std::optional<ChannelPosition> position = controller.registerLoadedChannel(load.fields, &problem);
    if (!position) {
        m_problems << problem;
        return false;
    }
    loaded << *position;
    return true;
}

// A channel whose file is gone is dropped from its port's list for good.
void StartupLoader::forgetChannel(const QString &portId, const QString &channelName)
{
    const QString confFile = KestrovaPaths::confFile();
    ValueFile conf;
    if (!conf.load(confFile))
        return;
    const QString key = portChannelsKey(portId);
    // Whole items only: a plain text search would cut "T1;" out of "XT1;".
    QStringList items = conf.value(key).split(QLatin1Char(';'));
    const int found = int(items.indexOf(channelName));
    if (found < 0 || found == items.size() - 1) // the text after the last ';' is no item
        return;
    items.removeAt(found);
    conf.setValue(key, items.join(QLatin1Char(';')));
    if (!conf.save(confFile))
        m_problems << QStringLiteral("The channel %1 has no channel file, and \"%2\" could not be updated.")
                        .arg(channelName, confFile);
}

void StartupLoader::applyPortSettings(PortWorker &thread, const QString &portId)
{
    QStringList items;
    if (readListKey(KestrovaPaths::confFile(), setKey(portId), items) != 0)
        return; // the worker keeps its defaults
    const QString kind = items.value(0).trimmed();
    const auto refuse = [&](const QString &why) {
        m_problems << QStringLiteral("The settings of port %1 (%2=%3;) were not loaded: %4 It keeps the default settings.")
                        .arg(portId, setKey(portId), items.join(QLatin1Char(';')), why);
    };

    if (kind == QLatin1String("0")) {
        const std::optional<int> baud = settingItem(items, 1, 1, std::numeric_limits<int>::max());
        const std::optional<int> byteSize = settingItem(items, 2, 5, 8);
        const std::optional<int> parity = settingItem(items, 3, 0, 4);
        const std::optional<int> stopBits = settingItem(items, 4, 0, 2);
        const std::optional<int> protocol = settingItem(items, 5, 0, 1);
        if (!baud || !byteSize || !parity || !stopBits || !protocol) {
            refuse(QStringLiteral("a serial port needs a baud rate, byte size 5 to 8, parity 0 to 4, "
                                  "stop bits 0 to 2 and protocol 0 or 1."));
            return;
        }
        thread.commType = 0;
        thread.setBaudRate(uint32_t(*baud));
        thread.setByteSize(uint8_t(*byteSize));
        thread.setParity(uint8_t(*parity));
        thread.setStopBits(uint8_t(*stopBits));
        thread.protocol = *protocol;
    } else if (kind == QLatin1String("1") || kind == QLatin1String("2")) {
        const std::optional<int> protocol = settingItem(items, 1, 0, 1);
        if (!protocol) {
            refuse(QStringLiteral("an Ethernet node needs protocol 0 or 1."));
            return;
        }
        if (!isWellFormedNodeId(portId)) {
            refuse(QStringLiteral("the port is no Ethernet node a.b.c.d:port."));
            return;
        }
        const QString node = normalizeNodeId(portId);
        thread.commType = kind.toInt();
        thread.protocol = *protocol;
        thread.createSocket();
        thread.setSocketAddress(node.section(QLatin1Char(':'), 0, 0),
                                quint16(node.section(QLatin1Char(':'), 1).toUInt()));
    }
}

void StartupLoader::restoreChannelData(bool graphStartup)
{
    for (int port = 0; port < registry.portCount(); ++port) {
        if (!registry.worker(port))
            continue;
        const int slotCount = std::min(registry.channelNames(port).count(), PortWorker::SlotCount);
        for (int slot = 0; slot < slotCount; ++slot) {
            if (!registry.channelNames(port).at(slot).isEmpty())
                restoreSlot({port, slot}, graphStartup);
        }
    }
}

void StartupLoader::restoreSlot(ChannelPosition position, bool graphStartup)
{
    PortWorker &thread = *registry.worker(position.port);
    ChannelSlot &slot = thread.channelSlot(position.slot);
    const QString name = slot.channelName;
    const QString directory = slot.directory;

    // Windows of other channels that also draw this one.
    ChartBindingList bindings = slot.chartBindings();
    QStringList others;
    if (const std::optional<QString> channelFile = KestrovaPaths::channelFilePath(name))
        readListKey(*channelFile, ChannelSeriesKey, others);
    for (const QString &other : std::as_const(others)) {
        const std::optional<ChannelPosition> found = registry.findChannel(other);
        if (!found)
            continue;
        const ChartBinding binding{name, *found};
        // A window listed twice (or the own one) would get every point twice.
        if (!bindings.contains(binding))
            bindings << binding;
    }
    slot.setChartBindings(bindings);

    // Logging resumes in the last numbered folder (folder 1 when folder 2 is missing).
    const int folder = lastDataLogFolder(directory, name);
    slot.folderNumber = folder;
    slot.folderStart = localNowDays();

    // Each file of the folder is read once, whatever number of windows show it.
    const QString decimalPoint = systemDecimalPoint();
    const std::optional<LabelFormat> labelFormat = restoredLabelFormat(name, slot.decimalsIndex, decimalPoint);
    // The logged value texts are needed only for labels the value format does not make.
    const DataLogPoints::Texts texts = labelFormat ? DataLogPoints::Texts::Dropped : DataLogPoints::Texts::Kept;
    std::vector<DataLogPoints> files;
    for (const QString &path : dataLogFilesOf(directory, name, folder))
        files.push_back(readDataLogFile(path, decimalPoint.at(0), texts));
    slot.fileNumber = int(files.size()) + 1; // the next file after the existing ones

    int total = 0;
    for (const DataLogPoints &file : files)
        total += file.count();
    // A live curve holds the newest MaxLivePoints points; older ones would only be dropped again.
    const int skip = std::max(0, total - ChartSeries::MaxLivePoints);
    const double longestBridge = refillBridge(slot, files);

    int ownRestored = 0;
    for (const ChartBinding &binding : std::as_const(bindings)) {
        GraphWindow *window = views.graphWindow(binding.window);
        if (!window)
            continue;
        ChartModel &model = *window->chartModel();
        ChartSeries *series = model.findSeriesByTitle(name);
        const bool ownCurve = series != nullptr;
        if (ownCurve && graphStartup)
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
                    series->addPoint(x, y, name + QLatin1Char(' ') + file.valueTexts[size_t(i)]);
            }
        }
        model.endUpdate();
        if (!files.empty())
            window->chart()->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
        if (ownCurve && binding == ChartBinding{name, position})
            ownRestored = total;
    }
    // The running number continues after the lines now on the own curve.
    thread.setLineNumber(position.slot, ownRestored);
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
