#include "TStartupLoader.h"

#include "ChannelFile.h"
#include "ConfIni.h"
#include "DataLog.h"
#include "DataLogReader.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "NodeId.h"
#include "NumberText.h"
#include "StartupOptions.h"
#include "TChannelViews.h"
#include "TChartModel.h"
#include "TChartView.h"
#include "TGraphForm.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TValueFile.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Number formats of the value-format list ("0", "0.0" ... "0.000000").
constexpr int MaxFormatDecimals = 6;

// A "Set" item as an integer within [minimum, maximum].
std::optional<int> SettingItem(const QStringList &items, int index, int minimum, int maximum)
{
    if (index >= items.size())
        return std::nullopt;
    const std::optional<int> value = IntegerFromText(items[index]);
    if (!value || *value < minimum || *value > maximum)
        return std::nullopt;
    return value;
}

// The label a restored point carries: the channel name and the value in the
// channel's value format (as logged when the format index is not a list entry).
class TPointLabel {
public:
    TPointLabel(const QString &channelName, const QString &formatIndex, const QString &decimalPoint)
        : prefix(channelName + QLatin1Char(' ')), decimalPoint(decimalPoint)
    {
        const std::optional<int> index = IntegerFromText(formatIndex);
        if (index && *index >= 0 && *index <= MaxFormatDecimals)
            decimals = *index;
    }

    QString operator()(double value, const QString &valueText) const
    {
        if (decimals < 0)
            return prefix + valueText;
        QString text = QString::number(value, 'f', decimals);
        if (decimalPoint != QLatin1String("."))
            text.replace(QLatin1Char('.'), decimalPoint);
        return prefix + text;
    }

private:
    QString prefix;
    QString decimalPoint;
    int decimals = -1;
};

} // namespace

TStartupLoader::TStartupLoader(TPortRegistry &portRegistry, TChannelController &channelController,
                               TChannelViews &channelViews)
    : registry(portRegistry), controller(channelController), views(channelViews)
{
}

void TStartupLoader::SetSplashFactory(std::function<std::unique_ptr<TStartupSplash>()> factory)
{
    splashFactory = std::move(factory);
}

void TStartupLoader::SetTrayIconShower(std::function<void()> show)
{
    showTrayIcon = std::move(show);
}

void TStartupLoader::FormCreate()
{
    registry.StartupLoaded = false;
    loaded.clear();
    problems.clear();

    // The dialog's constructor has filled its port list and shows its first page.
    QStringList devices;
    std::unique_ptr<TStartupSplash> splash;
    if (ReadListKey(KestrovaPaths::ConfFile(), DevicesKey, devices) == 0) {
        const StartupOptions options = ReadStartupOptions();
        if (splashFactory)
            splash = splashFactory();
        if (splash && options.ShowSplash)
            splash->ShowNow();
        if (options.HideIconTray && showTrayIcon)
            showTrayIcon();
        if (splash)
            splash->SetChannelsProgress(0, int(devices.size()) + 1);

        for (int i = 0; i < devices.size(); ++i)
            LoadPort(i, devices[i], int(devices.size()) + 1, splash.get());

        RestoreChannelData(options.GraphStartup);
        for (const TChannelPosition &position : std::as_const(loaded))
            registry.ThreadTable[position.PortIndex]->Slots[position.SlotIndex].Active.store(true,
                                                                                          std::memory_order_release);
        // A port that cannot be opened stays closed and silent; its channels stay Active.
        for (int p = 0; p < registry.PortList.size(); ++p) {
            if (TSeriThread *thread = registry.ThreadTable[p])
                thread->OpenPort();
        }
        views.ExpandTree();
    }
    if (splash)
        splash->HideAndClose();
    registry.StartupLoaded = true;

    if (!problems.isEmpty())
        TMessageSeam::Current().Show(QStringLiteral("Warning"),
                                     QStringLiteral("Some stored settings could not be loaded:\n\n") +
                                         problems.join(QLatin1Char('\n')));
}

void TStartupLoader::LoadPort(int deviceIndex, const QString &portId, int portSteps, TStartupSplash *splash)
{
    // A second worker on the same device would only fight the first for it.
    if (registry.PortList.contains(portId)) {
        problems << QStringLiteral("The port %1 is listed twice in DEVICES; it was loaded once.").arg(portId);
        return;
    }
    const int index = registry.RegisterPort(portId);
    if (index < 0) {
        problems << QStringLiteral("The port %1 was not loaded: no more ports can be added.").arg(portId);
        return;
    }
    ApplyPortSettings(*registry.ThreadTable[index], portId);

    QStringList names;
    if (ReadListKey(KestrovaPaths::ConfFile(), PortChannelsKey(portId), names) != 0)
        return;
    const int steps = 2 * int(names.size());
    if (splash) {
        splash->SetChannelsProgress(deviceIndex, portSteps);
        splash->SetChannelDataProgress(0, steps);
    }
    int progress = 0;
    for (const QString &name : std::as_const(names)) {
        if (splash)
            splash->SetChannelDataProgress(++progress, steps);
        LoadChannel(portId, name);
        Pause();
        if (splash)
            splash->SetChannelDataProgress(++progress, steps);
    }
    Pause();
}

void TStartupLoader::LoadChannel(const QString &portId, const QString &channelName)
{
    const std::optional<QString> path = KestrovaPaths::ChannelFilePath(channelName);
    if (!path) {
        problems << QStringLiteral("The channel %1 was not loaded: %2")
                        .arg(channelName, KestrovaPaths::ChannelNameProblem(channelName));
        return;
    }
    if (!QFileInfo::exists(*path)) {
        ForgetChannel(portId, channelName);
        return;
    }
    const ChannelFileLoad load = LoadChannelFile(*path);
    if (!load.Loaded) {
        problems << QStringLiteral("The channel %1 was not loaded: its channel file cannot be read.").arg(channelName);
        return;
    }
    if (!load.Error.isEmpty()) {
        problems << QStringLiteral("The channel %1 was not loaded: %2").arg(channelName, load.Error);
        return;
    }
    QString problem;
    if (const std::optional<TChannelPosition> position = controller.RegisterLoadedChannel(load.Fields, &problem))
        loaded << *position;
    else
        problems << problem;
}

// A channel whose file is gone is dropped from its port's list for good.
void TStartupLoader::ForgetChannel(const QString &portId, const QString &channelName)
{
    const QString confFile = KestrovaPaths::ConfFile();
    TValueFile conf;
    if (!conf.Load(confFile))
        return;
    const QString key = PortChannelsKey(portId);
    // Whole items only: a plain text search would cut "T1;" out of "XT1;".
    QStringList items = conf.Value(key).split(QLatin1Char(';'));
    const int found = int(items.indexOf(channelName));
    if (found < 0 || found == items.size() - 1) // the text after the last ';' is no item
        return;
    items.removeAt(found);
    conf.SetValue(key, items.join(QLatin1Char(';')));
    if (!conf.Save(confFile))
        problems << QStringLiteral("The channel %1 has no channel file, and \"%2\" could not be updated.")
                        .arg(channelName, confFile);
}

void TStartupLoader::ApplyPortSettings(TSeriThread &thread, const QString &portId)
{
    QStringList items;
    if (ReadListKey(KestrovaPaths::ConfFile(), SetKey(portId), items) != 0)
        return; // the worker keeps its defaults
    const QString kind = items.value(0).trimmed();
    const auto refuse = [&](const QString &why) {
        problems << QStringLiteral("The settings of port %1 (%2=%3;) were not loaded: %4 It keeps the default settings.")
                        .arg(portId, SetKey(portId), items.join(QLatin1Char(';')), why);
    };

    if (kind == QLatin1String("0")) {
        const std::optional<int> baud = SettingItem(items, 1, 1, std::numeric_limits<int>::max());
        const std::optional<int> byteSize = SettingItem(items, 2, 5, 8);
        const std::optional<int> parity = SettingItem(items, 3, 0, 4);
        const std::optional<int> stopBits = SettingItem(items, 4, 0, 2);
        const std::optional<int> protocol = SettingItem(items, 5, 0, 1);
        if (!baud || !byteSize || !parity || !stopBits || !protocol) {
            refuse(QStringLiteral("a serial port needs a baud rate, byte size 5 to 8, parity 0 to 4, "
                                  "stop bits 0 to 2 and protocol 0 or 1."));
            return;
        }
        thread.CommType = 0;
        thread.SetBaudRate(uint32_t(*baud));
        thread.SetByteSize(uint8_t(*byteSize));
        thread.SetParity(uint8_t(*parity));
        thread.SetStopBits(uint8_t(*stopBits));
        thread.Protocol = *protocol;
    } else if (kind == QLatin1String("1") || kind == QLatin1String("2")) {
        const std::optional<int> protocol = SettingItem(items, 1, 0, 1);
        if (!protocol) {
            refuse(QStringLiteral("an Ethernet node needs protocol 0 or 1."));
            return;
        }
        if (!IsWellFormedNodeId(portId)) {
            refuse(QStringLiteral("the port is no Ethernet node a.b.c.d:port."));
            return;
        }
        const QString node = NormalizeNodeId(portId);
        thread.CommType = kind.toInt();
        thread.Protocol = *protocol;
        thread.CreateSocket();
        thread.SetSocketAddress(node.section(QLatin1Char(':'), 0, 0),
                                quint16(node.section(QLatin1Char(':'), 1).toUInt()));
    }
}

void TStartupLoader::RestoreChannelData(bool graphStartup)
{
    for (int p = 0; p < registry.PortList.size(); ++p) {
        if (!registry.ThreadTable[p])
            continue;
        const int slotCount = std::min(registry.ChannelNames[p].count(), TSeriThread::SlotCount);
        for (int r = 0; r < slotCount; ++r) {
            if (!registry.ChannelNames[p].at(r).isEmpty())
                RestoreSlot(p, r, graphStartup);
        }
    }
}

void TStartupLoader::RestoreSlot(int portIndex, int slotIndex, bool graphStartup)
{
    TSeriThread &thread = *registry.ThreadTable[portIndex];
    TChannelSlot &slot = thread.Slots[slotIndex];
    const QString name = slot.ChannelName;
    const QString directory = slot.Directory;

    // Windows of other channels that also draw this one.
    TSeriesInfoList bindings = slot.chartBindings();
    QStringList others;
    if (const std::optional<QString> channelFile = KestrovaPaths::ChannelFilePath(name))
        ReadListKey(*channelFile, ChannelSeriesKey, others);
    for (const QString &other : std::as_const(others)) {
        const std::optional<std::pair<int, int>> found = registry.FindChannel(other);
        if (!found)
            continue;
        const TSeriesInfo binding{name, found->first, found->second};
        // A window listed twice (or the own one) would get every point twice.
        if (!bindings.contains(binding))
            bindings << binding;
    }
    slot.setChartBindings(bindings);

    // Logging resumes in the last numbered folder (folder 1 when folder 2 is missing).
    int folder = 2;
    while (QFileInfo::exists(DataLogFolderPath(directory, name, folder)))
        ++folder;
    --folder;
    slot.FolderNumber = folder;
    slot.FolderStart = LocalNowDays();

    // Each file of the folder is read once, whatever number of windows show it.
    const QString decimalPoint = SystemDecimalPoint();
    std::vector<DataLogPoints> files;
    int fileNumber = 1;
    for (;; ++fileNumber) {
        const QString path = DataLogFilePath(directory, name, folder, fileNumber);
        if (!QFileInfo::exists(path))
            break;
        files.push_back(ReadDataLogFile(path, decimalPoint.at(0)));
    }
    slot.FileNumber = fileNumber; // the next file after the existing ones

    int total = 0;
    for (const DataLogPoints &file : files)
        total += file.Count();
    // A live curve holds the newest kMaxLivePoints points; older ones would only be dropped again.
    const int skip = std::max(0, total - TChartSeries::kMaxLivePoints);

    const TPointLabel label(name, slot.FormatFloat, decimalPoint);
    int ownRestored = 0;
    for (const TSeriesInfo &binding : std::as_const(bindings)) {
        TGraphForm *window = views.GraphWindow(binding.PortIndex, binding.SlotIndex);
        if (!window)
            continue;
        TChartModel &model = *window->ChartModel();
        TChartSeries *series = model.FindSeriesByTitle(name);
        const bool ownCurve = series != nullptr;
        if (ownCurve && graphStartup)
            continue;
        if (!series)
            series = model.AddSeries(name, slot.PointColor);

        model.BeginUpdate();
        int index = 0;
        for (const DataLogPoints &file : files) {
            for (int i = 0; i < file.Count(); ++i, ++index) {
                if (index >= skip)
                    series->AddPoint(file.X[size_t(i)], file.Y[size_t(i)],
                                     label(file.Y[size_t(i)], file.ValueTexts[size_t(i)]));
            }
        }
        model.EndUpdate();
        if (!files.empty())
            window->Chart()->SetBottomAxisDateTimeFormat(TChartView::kDateTimeFormat);
        if (ownCurve && binding == TSeriesInfo{name, portIndex, slotIndex})
            ownRestored = total;
    }
    // The running number continues after the lines now on the own curve.
    thread.LineNumber[size_t(slotIndex)] = ownRestored;
}

void TStartupLoader::Pause()
{
    // Events keep flowing (the splash repaints), and nothing else waits on this.
    QEventLoop loop;
    QTimer::singleShot(PauseMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
