#include "channels/SlotClaim.h"

#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortWorker.h"

#include <QMutexLocker>

std::optional<int> freeSlot(const ChannelNameList &names)
{
    const int gap = names.indexOf(QString());
    if (gap >= 0 && gap < PortWorker::SlotCount)
        return gap;
    if (names.count() < PortWorker::SlotCount)
        return names.count();
    return std::nullopt;
}

void claimSlot(ChannelNameList &names, int slotIndex, const QString &channelName)
{
    if (slotIndex < names.count())
        names.replace(slotIndex, channelName);
    else
        names.append(channelName);
}

void resetLogState(PortWorker &thread, int slotIndex)
{
    ChannelSlot &slot = thread.channelSlot(slotIndex);
    {
        QMutexLocker lock(&slot.pendingLogLock);
        slot.pendingLog.clear();
        slot.logWrite = {};
        slot.pendingErrorLog.clear();
        slot.errorLogWrite = {};
    }
    slot.lastValue.clear();
    thread.setLineNumber(slotIndex, 0);
}

void startCounting(ChannelSlot &slot)
{
    slot.lastPollCounter = 0;
    slot.startCounter = MonotonicClock::counter();
}
