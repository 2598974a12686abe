#include "TRegisterWrite.h"

#include "ConfIni.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "ModbusCheck.h"
#include "NumberText.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr uint8_t WriteFunction = 6;
constexpr uint8_t WriteIOType = 7;
constexpr int32_t EchoLength = 8;
constexpr uint32_t WriteReadInterval = 1000;
constexpr uint32_t WriteResponseTime = 600;
constexpr uint32_t WriteTimeOut = 1500;

void PauseProcessingEvents(int ms)
{
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Item n (numbered from 1) of a stored list as a number, when it is one.
std::optional<int> ListNumber(const QStringList &items, int n)
{
    if (items.size() < n)
        return std::nullopt;
    return IntegerFromText(items.at(n - 1));
}

} // namespace

TRegisterWrite::TRegisterWrite(TPortRegistry &portRegistry) : registry(portRegistry) {}

TRegisterWrite::Outcome TRegisterWrite::Write(const TRegisterWriteRequest &request)
{
    const int portIndex = registry.PortList.indexOf(request.PortId);
    TSeriThread *owner = portIndex >= 0 ? registry.ThreadTable[portIndex] : nullptr;
    if (!owner)
        return Outcome::UnknownPort;

    const int runningChannels = owner->RunningChannels.load();
    const QDeadlineTimer busyBound(BusyWaitBoundMs);
    while (owner->Busy.load() == 1 && !busyBound.hasExpired())
        PauseProcessingEvents(1);
    if (owner->IsPortOpen())
        owner->ClosePort();

    bool confirmed = false;
    {
        const int commType = owner->CommType.load();
        auto writer = std::make_unique<TSeriThread>(registry.Report());
        TakePortSettings(*writer, commType, request.PortId);
        writer->Protocol = request.Protocol;
        writer->SetPortName(request.PortId);
        writer->PortIndex = TSeriThread::WritePortIndex;
        FillWriteSlot(*writer, request, commType);
        TChannelSlot &slot = writer->Slots[0];

        writer->OpenPort();
        const QDeadlineTimer answerDeadline(AnswerWaitMs);
        while (!slot.WriteDone.load() && !answerDeadline.hasExpired())
            PauseProcessingEvents(10);
        confirmed = slot.WriteDone.load();
        slot.Active.store(false, std::memory_order_release);
        writer->ClosePort();
    }

    // Also a port that was closed before: the write leaves it open.
    owner->OpenPort();
    owner->RunningChannels = runningChannels;
    return confirmed ? Outcome::Confirmed : Outcome::NotConfirmed;
}

void TRegisterWrite::TakePortSettings(TSeriThread &writer, int commType, const QString &portId)
{
    // The framing the operator chose replaces the stored one, so only the line
    // settings and the node address are taken.
    QStringList entry;
    if (ReadListKey(KestrovaPaths::ConfFile(), SetKey(portId), entry) != 0)
        return;

    if (commType == 0) {
        writer.CommType = 0;
        if (const auto baud = ListNumber(entry, 2); baud && *baud > 0)
            writer.SetBaudRate(static_cast<uint32_t>(*baud));
        if (const auto byteSize = ListNumber(entry, 3))
            writer.SetByteSize(static_cast<uint8_t>(*byteSize));
        if (const auto stopBits = ListNumber(entry, 5))
            writer.SetStopBits(static_cast<uint8_t>(*stopBits));
        if (const auto parity = ListNumber(entry, 4))
            writer.SetParity(static_cast<uint8_t>(*parity));
        return;
    }

    writer.CommType = commType;
    writer.CreateSocket();
    const int colon = portId.lastIndexOf(QLatin1Char(':'));
    const std::optional<int> tcpPort = colon > 0 ? IntegerFromText(portId.mid(colon + 1)) : std::nullopt;
    if (tcpPort && *tcpPort > 0 && *tcpPort <= 65535)
        writer.SetSocketAddress(portId.left(colon), static_cast<quint16>(*tcpPort));
}

void TRegisterWrite::FillWriteSlot(TSeriThread &writer, const TRegisterWriteRequest &request, int commType)
{
    TChannelSlot &slot = writer.Slots[0];
    slot.ChannelName = QStringLiteral("WRITE");
    slot.SlaveId = request.SlaveId;
    slot.Function = WriteFunction;
    slot.Offset = request.Offset;
    slot.Quantity = request.Value;
    slot.IOType = WriteIOType;
    slot.CommType = commType == 2 ? 2 : 0;
    slot.RequestCheck = MakeRequestCheck(slot, request.Protocol);
    slot.ResponseLength = EchoLength;
    slot.ReadInterval = WriteReadInterval;
    slot.ResponseTime = WriteResponseTime;
    slot.TimeOut = WriteTimeOut;
    slot.LastPollCounter = 0;
    slot.WriteDone.store(false);
    slot.Active.store(true, std::memory_order_release);
}
