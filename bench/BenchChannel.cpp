#include "BenchChannel.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelSettings.h"
#include "config/datalog/DataLogFormat.h"

void makeTcpPort(PortWorker &worker, int port)
{
    worker.commType = 2;
    worker.createSocket();
    worker.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(port));
}

void startBenchChannel(PortWorker &worker, int slotIndex, const QString &name, int offset, uint32_t intervalMs,
                       const QString &logDir)
{
    ChannelSlot &slot = worker.channelSlot(slotIndex);
    slot.channelName = name;
    slot.slaveId = 1;
    slot.function = 3;
    slot.offset = offset;
    slot.ioType = 0;
    slot.quantity = 1;
    slot.commType = 2;
    slot.requestCheck = makeRequestCheck(slot, 0);
    slot.responseLength = expectedResponseLength(0, 2, 3, 1);
    slot.readInterval = intervalMs;
    slot.responseTime = 2;
    slot.timeOut = 200;
    slot.newFileInterval = 60;
    slot.newFolderInterval = 24;
    slot.folderNumber = 1;
    slot.fileNumber = 1;
    slot.folderStart = localNowDays();
    slot.directory = logDir;
    slot.decimalsIndex = 1;
    slot.startTime = localNowDays();
    slot.startCounter = MonotonicClock::counter();
    slot.lastPollCounter = 0;
    slot.active.store(true);
}
