// The port worker's combined reads: neighbouring channels of one slave and function
// that fall due together are read with one request, and each channel takes its
// share of the answer as the answer to its own request.
#include "acquisition/polling/PortWorker.h"

#include "acquisition/modbus/CombinedAnswer.h"
#include "acquisition/modbus/Framing.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/MonotonicClock.h"
#include "config/ChannelSettings.h"

#include <algorithm>

ChannelRead PortWorker::channelRead(int slotIndex) const
{
    const ChannelSlot &slot = channelSlots[slotIndex];
    return ChannelRead{slotIndex,   slot.slaveId, slot.function, slot.readInterval,
                       slot.offset, quantityForValueType(slot.ioType)};
}

std::optional<ReadGroup> PortWorker::combinedGroup(int slotIndex, int64_t now) const
{
    if (!combining() || portIndex.load() == WritePortIndex || readAlone[size_t(slotIndex)])
        return std::nullopt;
    const ChannelRead due = channelRead(slotIndex);
    if (!isCombinable(due))
        return std::nullopt;

    QList<ChannelRead> reads{due};
    const int count = visitCount();
    for (int index = 0; index < count; ++index) {
        const ChannelSlot &slot = channelSlots[index];
        if (index == slotIndex || readAlone[size_t(index)] || !slot.active.load(std::memory_order_acquire))
            continue;
        const bool dueNow = slot.lastPollCounter == 0 || nextDue[index] <= now;
        if (dueNow && slot.slaveId == due.slaveId && slot.function == due.function &&
            slot.readInterval == due.intervalMs)
            reads << channelRead(index);
    }
    if (reads.size() < 2)
        return std::nullopt;
    for (const ReadGroup &group : groupReads(reads, combineLimit())) {
        if (group.members.contains(slotIndex))
            return group.members.size() > 1 ? std::optional<ReadGroup>(group) : std::nullopt;
    }
    return std::nullopt;
}

void PortWorker::prepareCombinedRequest(const ReadGroup &group)
{
    ChannelSlot &request = combinedRequest;
    request.slaveId = group.slaveId;
    request.function = group.function;
    request.offset = group.start;
    request.quantity = group.count;
    request.commType = commType();
    request.requestCheck = makeRequestCheck(request, protocol());
    request.responseLength = expectedResponseLength(protocol(), commType(), group.function, group.count);
    // The slowest channel's patience holds for the whole group.
    request.responseTime = 0;
    request.timeOut = 0;
    for (const int member : group.members) {
        request.responseTime = std::max(request.responseTime, channelSlots[member].responseTime);
        request.timeOut = std::max(request.timeOut, channelSlots[member].timeOut);
    }
}

void PortWorker::pollGroup(const ReadGroup &group)
{
    const int64_t pollCounter = MonotonicClock::counter();
    for (const int member : group.members)
        scheduleSlot(member, pollCounter);
    const Framing *portFraming = framing.load();
    prepareCombinedRequest(group);
    const std::optional<WireExchange> exchange = exchangeRequest(combinedRequest, portFraming);
    if (!exchange)
        return;

    const CombinedAnswer answer = judgeCombinedAnswer(*portFraming, combinedRequest, exchange->answer);
    noteExchange(combinedRequest, *exchange, answer.status);
    // A channel stopped while the request was out takes nothing.
    const auto running = [this](int member) { return channelSlots[member].active.load(std::memory_order_acquire); };
    switch (answer.status) {
    case ParseStatus::Good:
        for (const int member : group.members) {
            const ChannelSlot &slot = channelSlots[member];
            if (!running(member))
                continue;
            const QByteArray own = channelAnswer(*portFraming, slot, combinedRequest, answer.data);
            deliverAnswer(member, *portFraming, pollSampleTime(slot), portFraming->parseAnswer(slot, own));
        }
        return;
    case ParseStatus::NoAnswer:
    case ParseStatus::ChecksumError:
    case ParseStatus::ExceptionChecksumError:
        // What befell the request befell each channel's read.
        for (const int member : group.members) {
            const ChannelSlot &slot = channelSlots[member];
            if (running(member))
                deliverAnswer(member, *portFraming, pollSampleTime(slot), channelError(slot, answer.status));
        }
        return;
    case ParseStatus::Exception:
    case ParseStatus::OtherException:
    case ParseStatus::InvalidAnswer:
        readGroupAlone(group, portFraming);
        return;
    }
}

// The slave refused the span or answered something else: one channel it cannot
// serve must not cost the others their values, so each is read alone, now and
// until the port opens again.
void PortWorker::readGroupAlone(const ReadGroup &group, const Framing *portFraming)
{
    for (const int member : group.members)
        readAlone[size_t(member)] = true;
    for (const int member : group.members) {
        ChannelSlot &slot = channelSlots[member];
        if (commandWaiting())
            return;
        if (!slot.active.load(std::memory_order_acquire))
            continue;
        keepLineSilence();
        slot.lastPollCounter = MonotonicClock::counter();
        readSlot(member, portFraming);
    }
}
