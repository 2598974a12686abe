/*
 * Prepares a slot of a port's worker for a channel and keeps the worker's count of running
 * channels. The steps build on each other: an index is picked, the name is put there, the settings
 * are copied in, what an earlier channel left is cleared, and the clock values are set. None of
 * them makes the slot active; that stays with the caller.
 */
#include "service/SlotClaim.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelSettings.h"

#include <algorithm>

#include <QMutexLocker>

std::optional<int> freeSlot(const ChannelNameList &names)
{
    // The names A, empty, C give 1, the gap; the names A, B give 2, the end of the list. A gap
    // beyond the worker's slots does not count.
    const int gap = names.indexOf(QString());
    if (gap >= 0 && gap < PortWorker::SlotCount)
        return gap;
    if (names.count() < PortWorker::SlotCount)
        return names.count();
    return std::nullopt;
}

void claimSlot(ChannelNameList &names, int slotIndex, const QString &channelName)
{
    // slotIndex must not be above the count: append puts the name at the index equal to the count,
    // which is the wanted slot only when the two are the same.
    if (slotIndex < names.count())
        names.replace(slotIndex, channelName);
    else
        names.append(channelName);
}

void fillChannelSlot(PortWorker &thread, ChannelPosition position, const ChannelSettings &settings,
                     int decimalsIndex)
{
    ChannelSlot &slot = thread.channelSlot(position.slot);
    const double now = localNowDays();

    thread.setCommType(settings.commType);
    slot.commType = settings.commType;
    slot.comPort = settings.portId;
    slot.slaveId = settings.slaveId;
    slot.function = settings.function;
    slot.offset = settings.offset;
    slot.quantity = settings.quantity;
    slot.ioType = settings.ioType;
    slot.responseLength = settings.responseLength;
    // Made from the slot itself, so the request fields above have to be set first.
    slot.requestCheck = makeRequestCheck(slot, thread.protocol());
    slot.readInterval = settings.readInterval;
    slot.responseTime = settings.responseTime;
    slot.timeOut = settings.timeOut;
    slot.channelName = settings.channelName;
    slot.groupName = settings.groupName;
    slot.directory = settings.directory;
    slot.startTime = now;
    slot.decimalsIndex = decimalsIndex;
    slot.scaling = settings.scaling;
    // A negative interval becomes 0; cast directly, -1 would turn into 4294967295.
    slot.newFileInterval = static_cast<uint32_t>(std::max(settings.newFileInterval, 0));
    slot.newFolderInterval = static_cast<uint32_t>(std::max(settings.newFolderInterval, 0));
    slot.titleName = settings.titleName;
    slot.logOnlyChanges = settings.logOnlyChanges;
    slot.byteSwap = settings.byteSwap;
    slot.lastFlush = now;
    thread.portIndex.store(position.port);
}

void resetLogState(PortWorker &thread, int slotIndex)
{
    ChannelSlot &slot = thread.channelSlot(slotIndex);
    {
        // One lock covers the pending lines and the write states, so a thread that takes the same
        // lock cannot find one cleared and the other not.
        QMutexLocker lock(&slot.pendingLogLock);
        slot.pendingLog.clear();
        slot.logWrite = {};
        slot.pendingErrorLog.clear();
        slot.errorLogWrite = {};
    }
    slot.flushNow.store(false, std::memory_order_release);
    slot.lastValue.clear();
    thread.setLineNumber(slotIndex, 0);
}

void countRunningChannels(PortWorker &thread, const ChannelNameList &names)
{
    // The result replaces the old count. A channel that is registered but not yet active is not in
    // it, although registerStoredChannel has already counted that channel.
    int running = 0;
    const int slotCount = std::min(names.count(), int(PortWorker::SlotCount));
    for (int slot = 0; slot < slotCount; ++slot) {
        if (thread.channelSlot(slot).active.load(std::memory_order_acquire))
            ++running;
    }
    thread.runningChannels.store(running);
}

void startCounting(ChannelSlot &slot)
{
    slot.lastPollCounter = 0;
    slot.startCounter = MonotonicClock::counter();
}
