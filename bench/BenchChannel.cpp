#include "bench/BenchChannel.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelSettings.h"
#include "config/datalog/DataLogFormat.h"

void makeTcpPort(PortWorker &worker, int port)
{
    worker.setCommType(CommType::ModbusTcp);
    worker.createSocket();
    worker.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(port));
}

void startBenchChannel(PortWorker &worker, int slotIndex, const QString &name, int offset, uint32_t intervalMs,
                       const QString &logDir)
{
    ChannelSlot &slot = worker.channelSlot(slotIndex);
    slot.channelName = name;
    slot.slaveId = 1;
    slot.function = ModbusFunction::ReadHoldingRegisters;
    slot.offset = offset;
    slot.ioType = ValueType::S16;
    slot.quantity = 1;
    slot.commType = CommType::ModbusTcp;
    slot.requestCheck = makeRequestCheck(slot, SerialProtocol::Rtu);
    slot.responseLength = expectedResponseLength(SerialProtocol::Rtu, CommType::ModbusTcp, slot.function, slot.quantity);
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
