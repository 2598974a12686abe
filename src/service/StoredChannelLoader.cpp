/*
 * Rebuilds ports and channels from the stored settings in two stages. In the first, each listed
 * port is registered with its settings and its channels are put into slots, still inactive. In the
 * second, which only Run mode has, the logs are resumed, all loaded slots are made active, and the
 * ports are opened. A failure adds a line to the problem list and the loading goes on with the
 * next channel or port. The hooks are told of each stage, and the list of loaded channels decides
 * which ports stay in DEVICES.
 */
#include "service/StoredChannelLoader.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/NodeId.h"
#include "config/NumberText.h"
#include "config/PortCombining.h"
#include "config/StartupOptions.h"
#include "config/ValueFile.h"
#include "service/ChannelLoadHooks.h"
#include "service/LogResume.h"

#include <QFileInfo>

#include <limits>
#include <optional>

namespace {

// A "Set" item as an integer within [minimum, maximum].
std::optional<int> settingItem(const QStringList &items, int index, int minimum, int maximum)
{
    // A missing item, a text that is no integer and a value out of range all give nullopt, so the
    // caller can only refuse the item, not say which of these it was.
    if (index >= items.size())
        return std::nullopt;
    const std::optional<int> value = integerFromText(items[index]);
    if (!value || *value < minimum || *value > maximum)
        return std::nullopt;
    return value;
}

// The connection kind a port's settings begin with: one bare digit.
std::optional<CommType> storedCommType(const QString &text)
{
    // "1" is looked up as kind 1, while "12" and an empty text give nullopt. Spaces have to be
    // trimmed by the caller.
    if (text.size() != 1 || !text.at(0).isDigit())
        return std::nullopt;
    return commTypeFromNumber(text.at(0).digitValue());
}

// One shared object stands in for absent hooks, so the loader can call hooks anywhere without a
// null check.
ChannelLoadHooks &noHooks()
{
    static ChannelLoadHooks none;
    return none;
}

} // namespace

QString startupWarningText(const QStringList &problems)
{
    return QStringLiteral("Some stored settings could not be loaded:\n\n") + problems.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nThe files were left as they were.");
}

// The loader keeps the registry and the hooks by reference and pointer without owning them, so
// both must outlive it.
StoredChannelLoader::StoredChannelLoader(PortRegistry &portRegistry, ChannelLoadHooks *loadHooks, LoadMode loadMode)
    : registry(portRegistry), hooks(loadHooks ? loadHooks : &noHooks()), mode(loadMode)
{
}

// Can be called again on the same loader: the lists of the last loading are cleared first. The
// startupLoaded flag is false from here until the very end, also when nothing could be read.
void StoredChannelLoader::loadStoredChannels()
{
    registry.setStartupLoaded(false);
    loaded.clear();
    m_problems.clear();

    QStringList devices;
    const QString confFile = KestrovaPaths::confFile();
    ValueFile conf;
    // A conf.ini that does not exist is no problem, just a start without channels. One that exists
    // but cannot be read is reported, and the whole loading is skipped, so nothing is written back
    // over it.
    const bool confReadable = conf.load(confFile) || !QFileInfo::exists(confFile);
    if (!confReadable)
        m_problems << conf.errorText() + QStringLiteral(" Kestrova starts without channels.");
    if (confReadable && readListKey(confFile, DevicesKey, devices) == 0) {
        const StartupOptions options = readStartupOptions();
        // One step more than there are ports: two devices give 3.
        const int portSteps = int(devices.size()) + 1;
        hooks->loadingBegins(options, portSteps);

        // DEVICES is written once, after loading, so a port stays listed while its channels load.
        registry.setDevices(devices);
        QStringList keptDevices;
        for (int i = 0; i < devices.size(); ++i) {
            // The list growing shows that this port got a channel. A port is kept when a channel
            // loaded or when something failed; one with an empty list, or whose channel files are
            // all gone, is left out. The second mention of a port is left out too, as loadPort
            // returns true for it and adds no channel.
            const qsizetype before = loaded.size();
            if (!loadPort(i, devices[i], portSteps) || loaded.size() > before)
                keptDevices << devices[i];
        }
        keepDevices(devices, keptDevices);

        if (mode == LoadMode::Run) {
            // All channels are registered by now, so a channel can be bound to the window of one
            // that was loaded after it.
            resumeChannels(options.graphStartup);
            // Slots become active only after every log position is set; otherwise a poll could log
            // a value under numbers not yet resumed.
            for (const LoadedChannel &channel : std::as_const(loaded))
                registry.slot(channel.position).active.store(true, std::memory_order_release);
            // A port that cannot be opened stays closed and silent; its channels stay active.
            for (int p = 0; p < registry.portCount(); ++p) {
                if (PortWorker *thread = registry.worker(p))
                    thread->openPort();
            }
            hooks->portsOpened();
        }
    }
    // Called even when nothing was loaded, so hooks must accept this call without a loadingBegins
    // before it.
    hooks->loadingEnds();
    registry.setStartupLoaded(true);
}

// Walks the registry and not the list of loaded channels, so it covers each named slot of each
// port. Empty names are gaps and are passed over.
void StoredChannelLoader::resumeChannels(bool graphStartup)
{
    for (int port = 0; port < registry.portCount(); ++port) {
        if (!registry.worker(port))
            continue;
        const int slotCount = std::min(registry.channelNames(port).count(), PortWorker::SlotCount);
        for (int slot = 0; slot < slotCount; ++slot) {
            if (registry.channelNames(port).at(slot).isEmpty())
                continue;
            const ChannelPosition position{port, slot};
            // Asked before the files are read, because reading decides whether the value texts are
            // kept.
            const DataLogPoints::Texts texts = hooks->logTexts(registry.slot(position));
            hooks->channelResumed(position, resumeChannelLog(registry, position, graphStartup, texts), graphStartup);
        }
    }
}

// DEVICES keeps the ports that got a channel and those with something that
// failed to load, in their order; with no channel loaded it stays as it is.
void StoredChannelLoader::keepDevices(const QStringList &stored, const QStringList &kept)
{
    // The same port can come in twice: when there was no room to register it, its second mention
    // is not seen as a duplicate and fails like the first.
    QStringList devices;
    for (const QString &port : kept) {
        if (!devices.contains(port))
            devices << port;
    }
    // The registry takes the new list in both modes. The file is rewritten only in Run mode, when
    // a channel loaded and the list differs, so a start at which nothing loads does not empty
    // DEVICES.
    registry.setDevices(devices);
    if (mode == LoadMode::Run && !loaded.isEmpty() && devices != stored)
        writeListKey(KestrovaPaths::confFile(), DevicesKey, devices);
}

int StoredChannelLoader::registerStoredPort(const QString &portId)
{
    // A second worker on the same device would only fight the first for it.
    if (registry.hasPort(portId)) {
        m_problems << QStringLiteral("The port %1 is listed twice in DEVICES; it was loaded once.").arg(portId);
        return -1;
    }
    const int index = registry.registerPort(portId);
    if (index < 0) {
        m_problems << QStringLiteral("The port %1 was not loaded: no more ports can be added.").arg(portId);
        return -1;
    }
    // Has to happen before the port's channels are registered, since their settings are converted
    // for the protocol set here.
    applyPortSettings(*registry.worker(index), portId);
    return index;
}

bool StoredChannelLoader::loadPort(int deviceIndex, const QString &portId, int portSteps)
{
    // Asked before registering, because afterwards the port is known in either case. It separates
    // the two reasons for -1: a duplicate returns true, as nothing is lost, and a port that found
    // no room returns false, so it stays in DEVICES.
    const bool listedTwice = registry.hasPort(portId);
    const int index = registerStoredPort(portId);
    if (index < 0)
        return listedTwice;

    QStringList names;
    // A port without a readable channel list counts as loaded, with no channels.
    if (readListKey(KestrovaPaths::confFile(), portChannelsKey(portId), names) != 0)
        return true;
    // Each channel takes two steps, one before and one after its loading: three names give 6,
    // reported as 1 and 2, 3 and 4, 5 and 6.
    const int steps = 2 * int(names.size());
    hooks->portBegins(deviceIndex, portSteps, steps);
    int progress = 0;
    bool allLoaded = true;
    for (const QString &name : std::as_const(names)) {
        hooks->channelStep(++progress, steps);
        if (!loadChannel(portId, name)) {
            allLoaded = false;
            // The registry is told the name under its port, and the loop goes on with the next
            // channel.
            registry.addUnloadedChannel(index, name);
        }
        hooks->pause();
        hooks->channelStep(++progress, steps);
    }
    hooks->pause();
    return allLoaded;
}

bool StoredChannelLoader::loadChannel(const QString &portId, const QString &channelName)
{
    const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName);
    if (!path) {
        m_problems << QStringLiteral("The channel %1 was not loaded: %2")
                        .arg(channelName, KestrovaPaths::channelNameProblem(channelName));
        return false;
    }
    // A missing file returns true but adds nothing to the loaded list, so it neither counts as a
    // failure nor keeps the port in DEVICES by itself.
    if (!QFileInfo::exists(*path)) {
        forgetChannel(portId, channelName);
        return true;
    }
    const ChannelFileLoad load = loadChannelFile(*path);
    if (!load.loaded) {
        m_problems << QStringLiteral("The channel %1 was not loaded: its channel file cannot be read.").arg(channelName);
        return false;
    }
    // The file could be read, but its content gave an error, whose text goes to the operator.
    if (!load.error.isEmpty()) {
        m_problems << QStringLiteral("The channel %1 was not loaded: %2").arg(channelName, load.error);
        return false;
    }
    QString problem;
    const std::optional<RegisteredChannel> channel = registerStoredChannel(registry, load.fields, mode, &problem);
    if (!channel) {
        m_problems << problem;
        return false;
    }
    // The slot is filled but still inactive when the hooks see it.
    hooks->channelRegistered(*channel, load.fields);
    loaded << LoadedChannel{channel->position, portId, load.fields};
    return true;
}

// A channel whose file is gone is dropped from its port's list for good.
void StoredChannelLoader::forgetChannel(const QString &portId, const QString &channelName)
{
    if (mode != LoadMode::Run)
        return;
    const QString confFile = KestrovaPaths::confFile();
    ValueFile conf;
    if (!conf.load(confFile))
        return;
    const QString key = portChannelsKey(portId);
    // Whole items only: a plain text search would cut "T1;" out of "XT1;".
    QStringList items = conf.value(key).split(QLatin1Char(';'));
    // "T1;XT1;" splits into T1, XT1 and an empty rest. XT1 at index 1 is not the last part, so it
    // is removed and "T1;" remains. In "T1;XT1" it would be the last part and would stay.
    const int found = int(items.indexOf(channelName));
    if (found < 0 || found == items.size() - 1) // the text after the last ';' is no item
        return;
    items.removeAt(found);
    conf.setValue(key, items.join(QLatin1Char(';')));
    if (!conf.save(confFile))
        m_problems << QStringLiteral("The channel %1 has no channel file, and \"%2\" could not be updated.")
                        .arg(channelName, confFile);
}

void StoredChannelLoader::applyPortCombining(PortWorker &thread, const QString &portId)
{
    ValueFile conf;
    conf.load(KestrovaPaths::confFile());
    QString problem;
    // A problem is only reported; the values returned with it are applied all the same.
    const PortCombining combining = readPortCombining(conf, portId, &problem);
    if (!problem.isEmpty())
        m_problems << problem;
    thread.setCombining(combining.on);
    thread.setCombineLimit(combining.limit);
}

void StoredChannelLoader::applyPortSettings(PortWorker &thread, const QString &portId)
{
    // Done first, so combined reads are set even when the port has no Set list or that list is
    // refused below.
    applyPortCombining(thread, portId);
    QStringList items;
    if (readListKey(KestrovaPaths::confFile(), setKey(portId), items) != 0)
        return; // the worker keeps its defaults
    // An empty list gives an empty text here and so no kind; then neither branch below runs and
    // the worker keeps its defaults.
    const std::optional<CommType> kind = storedCommType(items.value(0).trimmed());
    const auto refuse = [&](const QString &why) {
        m_problems << QStringLiteral("The settings of port %1 (%2=%3;) were not loaded: %4 It keeps the default settings.")
                        .arg(portId, setKey(portId), items.join(QLatin1Char(';')), why);
    };

    if (kind == CommType::Serial) {
        // All items are read before any is applied, so the worker takes the whole list or nothing:
        // with byte size 9, a good baud rate is not set either.
        const std::optional<int> baud = settingItem(items, 1, 1, std::numeric_limits<int>::max());
        const std::optional<int> byteSize = settingItem(items, 2, 5, 8);
        const std::optional<int> parity = settingItem(items, 3, 0, 4);
        const std::optional<int> stopBits = settingItem(items, 4, 0, 2);
        // A missing or bad item becomes -1, which stands for no protocol and leads to the refusal
        // below.
        const std::optional<SerialProtocol> protocol = serialProtocolFromNumber(settingItem(items, 5, 0, 1).value_or(-1));
        if (!baud || !byteSize || !parity || !stopBits || !protocol) {
            refuse(QStringLiteral("a serial port needs a baud rate, byte size 5 to 8, parity 0 to 4, "
                                  "stop bits 0 to 2 and protocol 0 or 1."));
            return;
        }
        thread.setCommType(CommType::Serial);
        thread.setBaudRate(uint32_t(*baud));
        thread.setByteSize(uint8_t(*byteSize));
        thread.setParity(uint8_t(*parity));
        thread.setStopBits(uint8_t(*stopBits));
        thread.setProtocol(*protocol);
    } else if (kind) {
        // For a node the protocol is item 1, directly behind the kind; for a serial port it is
        // item 5.
        const std::optional<SerialProtocol> protocol = serialProtocolFromNumber(settingItem(items, 1, 0, 1).value_or(-1));
        if (!protocol) {
            refuse(QStringLiteral("an Ethernet node needs protocol 0 or 1."));
            return;
        }
        if (!isWellFormedNodeId(portId)) {
            refuse(QStringLiteral("the port is no Ethernet node a.b.c.d:port."));
            return;
        }
        // For a node a.b.c.d:502, section 0 is the host part and section 1 gives the port number
        // 502. The check above ensures that both parts are there.
        const QString node = normalizeNodeId(portId);
        thread.setCommType(*kind);
        thread.setProtocol(*protocol);
        thread.createSocket();
        thread.setSocketAddress(node.section(QLatin1Char(':'), 0, 0),
                                quint16(node.section(QLatin1Char(':'), 1).toUInt()));
    }
}
