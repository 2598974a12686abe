/*
 * Turns the stored texts of one channel into a filled slot on its port. All checks come first and
 * end in a refusal with a reason; only when the last one has passed are the device list, the name
 * list and the slot changed. A refused channel therefore leaves no half-filled slot behind. The
 * port's own settings must be applied before, because the conversion depends on the worker's
 * protocol.
 */
#include "service/StoredChannel.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/NodeId.h"
#include "config/ProtocolWords.h"
#include "config/NumberText.h"
#include "service/SlotClaim.h"

#include <QDir>

namespace {

// The bound itself is allowed: 10 loads and 9 is refused. The refusal text repeats the number, so
// change both together.
constexpr int MinReadIntervalMs = 10;

} // namespace

QString storedPortId(const ChannelFileFields &fields)
{
    // Whatever is not Serial is handled as a network node.
    if (commTypeFromNumber(fields.commType) == CommType::Serial)
        return fields.comPort;
    return isWellFormedNodeId(fields.comPort) ? normalizeNodeId(fields.comPort) : QString();
}

std::optional<RegisteredChannel> registerStoredChannel(PortRegistry &registry, const ChannelFileFields &stored,
                                                       LoadMode mode, QString *problem)
{
    // Returning the empty optional from here lets each check leave with a single return statement.
    // The reason is dropped when the caller passed no problem string.
    const auto refuse = [&](const QString &why) -> std::optional<RegisteredChannel> {
        if (problem)
            *problem = QStringLiteral("The channel %1 was not loaded: %2").arg(stored.channelName, why);
        return std::nullopt;
    };
    if (stored.directory.trimmed().isEmpty())
        return refuse(QStringLiteral("its channel file names no logging Directory."));
    if (const QString valueProblem = channelValueProblem(stored, localeDecimalSeparator()); !valueProblem.isEmpty())
        return refuse(valueProblem);
    // The folder is taken as the channel dialog shows it.
    ChannelFileFields fields = stored;
    // A stored "logs//flow/" becomes "logs/flow" before the separators are turned into those of
    // the platform.
    fields.directory = QDir::toNativeSeparators(QDir::cleanPath(stored.directory));
    if (mode == LoadMode::Run)
        QDir().mkpath(fields.directory);

    const QString portId = storedPortId(fields);
    // An id that is empty or unknown has to end as a null worker, which the next check refuses.
    const int port = portId.isEmpty() ? -1 : registry.portIndex(portId);
    PortWorker *thread = registry.worker(port);
    if (!thread)
        return refuse(QStringLiteral("its port %1 is not registered.").arg(fields.comPort));
    if (const QString nameProblem = KestrovaPaths::channelNameProblem(fields.channelName); !nameProblem.isEmpty())
        return refuse(nameProblem);
    if (registry.findChannel(fields.channelName))
        return refuse(QStringLiteral("a channel of that name is registered already."));
    QString conversionError;
    const ChannelSettings settings =
        readChannelSettings(fields, thread->protocol(), localeDecimalSeparator(), ModbusFunction::ReadCoils, &conversionError);
    if (!conversionError.isEmpty())
        return refuse(conversionError);
    if (settings.readInterval < MinReadIntervalMs)
        return refuse(QStringLiteral("Min interval time is 10 msec!"));
    const std::optional<int> slotIndex = freeSlot(registry.channelNames(port));
    if (!slotIndex)
        return refuse(QStringLiteral("the port %1 has no free slot.").arg(portId));

    // addDevice stands first so that the port is listed in both modes; with the operands swapped,
    // Check mode would skip it.
    if (registry.addDevice(portId) && mode == LoadMode::Run)
        writeListKey(KestrovaPaths::confFile(), DevicesKey, registry.devices());
    const ChannelPosition position{port, *slotIndex};
    claimSlot(registry.channelNames(port), position.slot, fields.channelName);
    fillChannelSlot(*thread, position, settings, fields.decimalsIndex);
    resetLogState(*thread, position.slot);

    ChannelSlot &slot = thread->channelSlot(position.slot);
    // Replaces the bindings a removed channel may have left in the slot. resumeChannelLog later
    // adds to this list.
    slot.setChartBindings({{fields.channelName, position}});
    // Counted now: the slot is made active once every channel is in.
    thread->runningChannels.fetch_add(1);
    startCounting(slot);
    // These two come after fillChannelSlot, which sets lastFlush to the current time and would
    // overwrite the 0.
    slot.fileStart = 0;
    slot.lastFlush = 0;
    return RegisteredChannel{position, settings};
}
