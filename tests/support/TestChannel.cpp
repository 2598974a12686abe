#include "TestChannel.h"

#include "ChannelSettings.h"
#include "DataLog.h"
#include "ModbusCheck.h"
#include "TMonotonicClock.h"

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
    slot.ResponseLength =
        ExpectedResponseLength(uint8_t(thread.Protocol.load()), thread.CommType.load(), slot.Function, slot.Quantity);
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
