#include "channels/RegisterWrite.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/NumberText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The answer to a write repeats function, address and value or count
// (Application Protocol V1.1b3, 6.5, 6.6, 6.12) in each framing's form.
int32_t writeAnswerLength(CommType commType, SerialProtocol protocol)
{
    if (commType == CommType::ModbusTcp)
        return 12;
    return protocol == SerialProtocol::Ascii ? 17 : 8;
}
constexpr uint32_t WriteReadInterval = 1000;
constexpr uint32_t WriteResponseTime = 600;
constexpr uint32_t WriteTimeOut = 1500;

void pauseProcessingEvents(int ms)
{
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Item n (numbered from 1) of a stored list as a number, when it is one.
std::optional<int> listNumber(const QStringList &items, int n)
{
    if (items.size() < n)
        return std::nullopt;
    return integerFromText(items.at(n - 1));
}

} // namespace

RegisterWrite::RegisterWrite(PortRegistry &portRegistry) : registry(portRegistry) {}

RegisterWrite::Outcome RegisterWrite::write(const RegisterWriteRequest &request)
{
    PortWorker *owner = registry.worker(registry.portIndex(request.portId));
    if (!owner)
        return Outcome::UnknownPort;

    const int runningChannels = owner->runningChannels.load();
    const QDeadlineTimer busyBound(BusyWaitBoundMs);
    while (owner->busy.load() == 1 && !busyBound.hasExpired())
        pauseProcessingEvents(1);
    if (owner->isPortOpen())
        owner->closePort();

    bool confirmed = false;
    {
        const CommType commType = owner->commType();
        auto writer = std::make_unique<PortWorker>(registry.report());
        takePortSettings(*writer, commType, request.portId);
        writer->setProtocol(request.protocol);
        writer->setPortName(request.portId);
        writer->portIndex = PortWorker::WritePortIndex;
        fillWriteSlot(*writer, request, commType);
        ChannelSlot &slot = writer->channelSlot(0);

        writer->openPort();
        const QDeadlineTimer answerDeadline(AnswerWaitMs);
        while (!slot.writeDone.load() && !answerDeadline.hasExpired())
            pauseProcessingEvents(10);
        confirmed = slot.writeDone.load();
        slot.active.store(false, std::memory_order_release);
        writer->closePort();
    }

    // Also a port that was closed before: the write leaves it open.
    owner->openPort();
    owner->runningChannels = runningChannels;
    return confirmed ? Outcome::Confirmed : Outcome::NotConfirmed;
}

void RegisterWrite::takePortSettings(PortWorker &writer, CommType commType, const QString &portId)
{
    // The framing the operator chose replaces the stored one, so only the line
    // settings and the node address are taken.
    QStringList entry;
    if (readListKey(KestrovaPaths::confFile(), setKey(portId), entry) != 0)
        return;

    if (linkOf(commType) == LinkKind::Serial) {
        writer.setCommType(commType);
        if (const auto baud = listNumber(entry, 2); baud && *baud > 0)
            writer.setBaudRate(static_cast<uint32_t>(*baud));
        if (const auto byteSize = listNumber(entry, 3))
            writer.setByteSize(static_cast<uint8_t>(*byteSize));
        if (const auto stopBits = listNumber(entry, 5))
            writer.setStopBits(static_cast<uint8_t>(*stopBits));
        if (const auto parity = listNumber(entry, 4))
            writer.setParity(static_cast<uint8_t>(*parity));
        return;
    }

    writer.setCommType(commType);
    writer.createSocket();
    const int colon = portId.lastIndexOf(QLatin1Char(':'));
    const std::optional<int> tcpPort = colon > 0 ? integerFromText(portId.mid(colon + 1)) : std::nullopt;
    if (tcpPort && *tcpPort > 0 && *tcpPort <= 65535)
        writer.setSocketAddress(portId.left(colon), static_cast<quint16>(*tcpPort));
}

void RegisterWrite::fillWriteSlot(PortWorker &writer, const RegisterWriteRequest &request, CommType commType)
{
    ChannelSlot &slot = writer.channelSlot(0);
    slot.channelName = QStringLiteral("WRITE");
    slot.slaveId = request.slaveId;
    slot.function = request.function;
    slot.offset = request.offset;
    if (request.function == ModbusFunction::WriteMultipleRegisters) {
        slot.quantity = int32_t(request.registers.size());
        slot.writeRegisters = request.registers;
    } else {
        slot.quantity = request.registers.value(0);
        slot.writeRegisters.clear();
    }
    slot.ioType = ValueType::RegisterWrite;
    slot.commType = commType == CommType::ModbusTcp ? CommType::ModbusTcp : CommType::Serial;
    slot.requestCheck = makeRequestCheck(slot, request.protocol);
    slot.responseLength = writeAnswerLength(commType, request.protocol);
    slot.readInterval = WriteReadInterval;
    slot.responseTime = WriteResponseTime;
    slot.timeOut = WriteTimeOut;
    slot.lastPollCounter = 0;
    slot.writeDone.store(false);
    slot.active.store(true, std::memory_order_release);
}
