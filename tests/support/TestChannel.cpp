#include "tests/support/TestChannel.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/MonotonicClock.h"
#include "config/ChannelSettings.h"
#include "config/datalog/DataLogFormat.h"

void startTestChannel(PortWorker &thread, int slotIndex, const TestChannel &channel)
{
    ChannelSlot &slot = thread.channelSlot(slotIndex);
    slot.active.store(false, std::memory_order_release);
    slot.slaveId = channel.slaveId;
    slot.function = channel.function;
    slot.offset = channel.offset;
    slot.ioType = channel.ioType;
    slot.byteSwap = channel.byteSwap;
    slot.quantity = quantityForValueType(channel.ioType);
    slot.transactionId = 0;
    slot.requestCheck = makeRequestCheck(slot, thread.protocol());
    slot.responseLength = expectedResponseLength(thread.protocol(), thread.commType(), slot.function, slot.quantity);
    slot.commType = thread.commType();
    slot.readInterval = channel.readInterval;
    slot.responseTime = channel.responseTime;
    slot.timeOut = channel.timeOut;
    slot.newFileInterval = 60;
    slot.newFolderInterval = 24;
    slot.folderNumber = 1;
    slot.fileNumber = 1;
    slot.folderStart = localNowDays();
    slot.fileStart = 0;
    slot.lastFlush = 0;
    slot.directory = channel.directory;
    slot.channelName = channel.name;
    slot.titleName = channel.name + QStringLiteral(" title");
    slot.decimalsIndex = channel.decimalsIndex;
    slot.logOnlyChanges = channel.logOnlyChanges;
    slot.scaling = channel.scaling;
    slot.lastValue.clear();
    slot.startTime = localNowDays();
    slot.startCounter = MonotonicClock::counter();
    slot.lastPollCounter = 0;
    slot.active.store(true, std::memory_order_release);
}
