/*
 * Applies a changed configuration to running channels by comparing two loadings. The stored
 * configuration is first loaded into a scratch registry in check mode, plan() compares it with
 * what runs, and reload() then carries out the difference on the live registry. The order matters:
 * workers are held or parked, channels stopped, held workers released, new slots filled and
 * activated, and ports closed or opened last. The running map and the port settings are kept up to
 * date along the way, since the next reload compares against them.
 */
#include "service/ChannelReload.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/PortCombining.h"
#include "config/StartupOptions.h"
#include "config/ValueFile.h"
#include "service/LogResume.h"
#include "service/SlotClaim.h"
#include "service/StoredChannel.h"

#include <QFileInfo>

namespace {

// The port's "Set" list and its combined reads, as stored.
QStringList storedSettings(const QString &portId)
{
    // Both parts form one list, so a change in either the settings or the combined reads makes the
    // comparison in plan() fail.
    QStringList items;
    readListKey(KestrovaPaths::confFile(), setKey(portId), items);
    ValueFile conf;
    conf.load(KestrovaPaths::confFile());
    return items + storedPortCombining(conf, portId);
}

} // namespace

ChannelReload::ChannelReload(PortRegistry &portRegistry) : registry(portRegistry)
{
}

void ChannelReload::takeLoaded(const QList<LoadedChannel> &channels)
{
    // Replaces all earlier knowledge; the settings are read for every registered port, also one
    // without a loaded channel.
    running.clear();
    portSettings.clear();
    for (const LoadedChannel &channel : channels)
        running.insert(channel.fields.channelName, {channel.position, channel.portId, channel.fields});
    for (const QString &port : registry.ports())
        portSettings.insert(port, storedSettings(port));
}

// Only decides and changes nothing. With A unchanged, B edited and C new, stop holds B and start
// holds B and C: an edited channel appears in both lists.
ChannelReload::Plan ChannelReload::plan(const StoredChannelLoader &wanted, const PortRegistry &scratch) const
{
    QHash<QString, LoadedChannel> stored;
    for (const LoadedChannel &channel : wanted.loadedChannels())
        stored.insert(channel.fields.channelName, channel);
    const auto unloadedNow = [&scratch](const QString &portId, const QString &name) {
        // A port that is gone from the stored configuration has no index here, so its channels do
        // not count as broken and end up in the stop list.
        const int port = scratch.portIndex(portId);
        return port >= 0 && scratch.unloadedChannels(port).contains(name);
    };

    Plan plan;
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        const Running &now = it.value();
        if (unloadedNow(now.portId, it.key()))
            continue; // its file is broken now: it runs on as it was
        const auto found = stored.constFind(it.key());
        // Settings belong to the port, so a change there restarts the port's loadable channels
        // even when their own fields are equal. A channel moved to another port also counts as
        // changed.
        const bool same = found != stored.cend() && found->portId == now.portId && found->fields == now.fields &&
                          storedSettings(now.portId) == portSettings.value(now.portId);
        if (!same)
            plan.stop << it.key();
    }
    for (const LoadedChannel &channel : wanted.loadedChannels()) {
        const QString &name = channel.fields.channelName;
        if (!running.contains(name) || plan.stop.contains(name))
            plan.start << channel;
    }
    for (const QString &name : std::as_const(plan.stop)) {
        if (!plan.ports.contains(running.value(name).portId))
            plan.ports << running.value(name).portId;
    }
    for (const LoadedChannel &channel : std::as_const(plan.start)) {
        // A port not yet registered has no worker to hold; reload() registers it when its first
        // channel starts.
        if (registry.hasPort(channel.portId) && !plan.ports.contains(channel.portId))
            plan.ports << channel.portId;
    }
    for (const QString &port : std::as_const(plan.ports)) {
        if (storedSettings(port) != portSettings.value(port))
            plan.resetPorts << port;
    }
    return plan;
}

ChannelReload::Changes ChannelReload::reload()
{
    Changes changes;
    const QString confFile = KestrovaPaths::confFile();
    ValueFile conf;
    // A conf.ini that exists but fails to load ends the reload before any worker is touched. A
    // missing one does not return here and goes on to the comparison.
    if (!conf.load(confFile) && QFileInfo::exists(confFile)) {
        changes.problems << conf.errorText() + QStringLiteral(" The channels run on as they were.");
        return changes;
    }
    // Loading into a registry of its own leaves the live slots alone while the plan is made.
    PortRegistry scratch;
    StoredChannelLoader wanted(scratch, nullptr, LoadMode::Check);
    wanted.loadStoredChannels();
    changes.problems = wanted.problems();
    const Plan planned = plan(wanted, scratch);

    // A stopped channel's slot may be taken again at once: its worker is held
    // between two polls for the stop (or parked, when the port's settings
    // change), and polls it no more once it goes on.
    for (const QString &port : planned.ports) {
        PortWorker &thread = *registry.worker(registry.portIndex(port));
        if (planned.resetPorts.contains(port))
            thread.closePort();
        else
            thread.hold();
    }
    // Must come after the loop above and before the release below, because stopChannel writes out
    // and clears slots that a worker might otherwise be polling.
    for (const QString &name : planned.stop)
        stopChannel(name);
    for (const QString &port : planned.ports) {
        // Ports being reset stay parked beyond this point, so their new settings are applied while
        // closed; the last loop opens them again if channels remain.
        if (!planned.resetPorts.contains(port))
            registry.worker(registry.portIndex(port))->release();
    }

    StoredChannelLoader live(registry, nullptr, LoadMode::Run);
    for (const QString &port : planned.resetPorts) {
        live.applyPortSettings(*registry.worker(registry.portIndex(port)), port);
        // Remembered as the settings now in force; otherwise the next reload would see the same
        // difference and restart the channels again.
        portSettings.insert(port, storedSettings(port));
    }
    // DEVICES as stored now: the ports that come are listed there already.
    registry.setDevices(scratch.devices());
    QStringList newPorts;
    const bool graphStartup = readStartupOptions().graphStartup;
    for (const LoadedChannel &channel : planned.start) {
        if (!registry.hasPort(channel.portId)) {
            // A negative index means the port could not be registered, so its channel is skipped.
            // Later channels of a port that did register find it through hasPort.
            if (live.registerStoredPort(channel.portId) < 0)
                continue;
            newPorts << channel.portId;
            portSettings.insert(channel.portId, storedSettings(channel.portId));
        }
        QString problem;
        const std::optional<RegisteredChannel> started =
            registerStoredChannel(registry, channel.fields, LoadMode::Run, &problem);
        if (!started) {
            changes.problems << problem;
            continue;
        }
        // The log is resumed while the slot is still inactive. The release store after it
        // publishes the filled slot, so activation has to stay the last step on the slot.
        resumeChannelLog(registry, started->position, graphStartup);
        registry.slot(started->position).active.store(true, std::memory_order_release);
        running.insert(channel.fields.channelName, {started->position, channel.portId, channel.fields});
        (planned.stop.contains(channel.fields.channelName) ? changes.restarted : changes.started)
            << channel.fields.channelName;
    }
    changes.problems << live.problems();
    // A channel that was stopped but failed to start again is reported as stopped, next to its
    // problem text.
    for (const QString &name : planned.stop) {
        if (!changes.restarted.contains(name))
            changes.stopped << name;
    }

    for (const QString &port : planned.ports + newPorts) {
        const int index = registry.portIndex(port);
        PortWorker &thread = *registry.worker(index);
        // The count has to be refreshed after all stops and starts, as it decides whether the port
        // is closed or opened below.
        countRunningChannels(thread, registry.channelNames(index));
        // A port left without channels lets its device go.
        if (thread.runningChannels.load() == 0)
            thread.closePort();
        else if (thread.isParked())
            thread.openPort();
    }
    return changes;
}

void ChannelReload::stopChannel(const QString &name)
{
    // Taking the entry out yields a copy, so the position remains usable while the channel
    // disappears from the running map.
    const Running stopped = running.take(name);
    ChannelSlot &slot = registry.slot(stopped.position);
    slot.active.store(false, std::memory_order_release);
    // Its worker is held or parked: no poll of it is running.
    flushPendingLog(slot);
    flushPendingErrorLog(slot);
    slot.setChartBindings({});
    // The entry is blanked rather than removed: the list is indexed by slot, and removing it would
    // shift the names of the slots behind it.
    registry.channelNames(stopped.position.port).replace(stopped.position.slot, QString());
    slot.channelName.clear();
}
