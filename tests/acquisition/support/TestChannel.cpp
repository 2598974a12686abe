#include "TestChannel.h"

#include "DataLog.h"
#include "ModbusCheck.h"
#include "TMonotonicClock.h"

int ExpectedResponseLength(const TSeriThread &thread, uint8_t function, int quantity)
{
    if (thread.Protocol.load() == 1)
        return function == 1 ? 13 : 4 * quantity + 11;
    if (thread.CommType.load() == 2)
        return function == 1 ? 10 : 2 * quantity + 9;
    return function == 1 ? 6 : 2 * quantity + 5;
}

void StartTestChannel(TSeriThread &thread, int slotIndex, const TTestChannel &channel)
{
    TChannelSlot &slot = thread.Slots[slotIndex];
    slot.Active.store(false, std::memory_order_release);
    slot.SlaveId = channel.SlaveId;
    slot.Function = channel.Function;
    slot.Offset = channel.Offset;
    slot.IOType = channel.IOType;
    slot.Quantity = channel.IOType <= 1 ? 1 : 2;
    slot.TransactionId = 0;
    slot.RequestCheck = MakeRequestCheck(slot, thread.Protocol.load());
    slot.ResponseLength = ExpectedResponseLength(thread, slot.Function, slot.Quantity);
    slot.CommType = thread.CommType.load();
    slot.ReadInterval = channel.ReadInterval;
    slot.ResponseTime = channel.ResponseTime;
    slot.TimeOut = channel.TimeOut;
    slot.NewFileInterval = 60;
    slot.NewFolderInterval = 24;
    slot.FolderNumber = 1;
    slot.FileNumber = 1;
    slot.FolderStart = LocalNowDays();
    slot.FileStart = 0;
    slot.LastFlush = 0;
    slot.Directory = channel.Directory;
    slot.ChannelName = channel.Name;
    slot.TitleName = channel.Name + QStringLiteral(" title");
    slot.FormatFloat = channel.FormatFloat;
    slot.LogOnlyChanges = channel.LogOnlyChanges;
    slot.LastValue.clear();
    slot.PointColor = 0x0000FF;
    slot.StartTime = LocalNowDays();
    slot.StartCounter = TMonotonicClock::Counter();
    slot.LastPollCounter = 0;
    slot.Active.store(true, std::memory_order_release);
}
