#include "TSeriThread.h"

#include "AsciiFraming.h"
#include "DataLog.h"
#include "ErrorLog.h"
#include "FormatValue.h"
#include "ParseContext.h"
#include "RtuFraming.h"
#include "TEngineReport.h"
#include "TMonotonicClock.h"
#include "TcpFraming.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr double MsPerDay = 86400000.0;
// How often a caller waiting for the worker keeps its own window painted.
constexpr int CallerPumpMs = 20;
// The last slot index the visiting order reaches.
constexpr int LastVisitIndex = TSeriThread::SlotCount - 1;

QChar FirstCharOr(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

} // namespace

TSeriThread::TSeriThread(TEngineReport *engineReport, QObject *parent)
    : QThread(parent), report(engineReport), decimalSeparator(FirstCharOr(SystemDecimalPoint(), QLatin1Char('.'))),
      socketTransport([this](bool connected) { PortOpen.store(connected ? 1 : 0); })
{
}

TSeriThread::~TSeriThread()
{
    Stop();
}

// ---- control from the GUI thread ------------------------------------------------

bool TSeriThread::IssueCommand(Command command)
{
    QMutexLocker lock(&controlLock);
    while (pendingCommand != Command::None)
        controlChanged.wait(&controlLock);
    pendingCommand = command;
    commandPending.store(true);
    const uint64_t ticket = ++issuedCommands;
    controlChanged.wakeAll();

    // A TCP connect may take seconds: keep the caller's window painted meanwhile,
    // without letting the operator start anything new.
    QCoreApplication *app = QCoreApplication::instance();
    const bool pumpEvents = app && app->thread() == QThread::currentThread();
    while (completedCommands < ticket) {
        controlChanged.wait(&controlLock, CallerPumpMs);
        if (pumpEvents && completedCommands < ticket) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.relock();
        }
    }
    return true;
}

bool TSeriThread::OpenPort()
{
    if (PortOpen.load() != 0)
        return true;
    if (stopRequested.load())
        return false;
    if (!isRunning())
        start(QThread::TimeCriticalPriority);
    IssueCommand(Command::Open);
    return PortOpen.load() == 1;
}

bool TSeriThread::ClosePort()
{
    if (isRunning())
        IssueCommand(Command::Park);
    return PortOpen.load() == 0;
}

bool TSeriThread::IsPortOpen() const
{
    return PortOpen.load() == 1;
}

bool TSeriThread::IsParked() const
{
    QMutexLocker lock(&controlLock);
    return parked;
}

void TSeriThread::Stop()
{
    stopRequested.store(true);
    if (isRunning())
        IssueCommand(Command::Stop);
    wait();
}

void TSeriThread::CreateSocket()
{
    socketCreated.store(true);
}

void TSeriThread::SetSocketAddress(const QString &host, quint16 port)
{
    QMutexLocker lock(&settingsLock);
    socketHost = host;
    socketPort = port;
}

void TSeriThread::SetChannelCountSource(const std::atomic<int> *count)
{
    channelCount.store(count);
}

void TSeriThread::SetReport(TEngineReport *engineReport)
{
    report.store(engineReport);
}

template <typename Value, typename Field>
void TSeriThread::ChangeSetting(Value value, Field field)
{
    const bool reopen = IsPortOpen();
    if (reopen)
        ClosePort();
    {
        QMutexLocker lock(&settingsLock);
        serialSettings.*field = value;
    }
    if (reopen)
        OpenPort();
}

QString TSeriThread::PortName() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.PortName;
}

void TSeriThread::SetPortName(const QString &name)
{
    ChangeSetting(name, &TSerialSettings::PortName);
}

uint32_t TSeriThread::BaudRate() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.BaudRate;
}

void TSeriThread::SetBaudRate(uint32_t baudRate)
{
    ChangeSetting(baudRate, &TSerialSettings::BaudRate);
}

uint8_t TSeriThread::ByteSize() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.ByteSize;
}

void TSeriThread::SetByteSize(uint8_t byteSize)
{
    ChangeSetting(byteSize, &TSerialSettings::ByteSize);
}

uint8_t TSeriThread::Parity() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.Parity;
}

void TSeriThread::SetParity(uint8_t parity)
{
    ChangeSetting(parity, &TSerialSettings::Parity);
}

uint8_t TSeriThread::StopBits() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.StopBits;
}

void TSeriThread::SetStopBits(uint8_t stopBits)
{
    ChangeSetting(stopBits, &TSerialSettings::StopBits);
}

// ---- the worker -----------------------------------------------------------------

void TSeriThread::run()
{
    int index = -1;
    while (ServiceCommands()) {
        index = NextSlotIndex(index);
        const int slotIndex = PortIndex.load() == WritePortIndex ? 0 : index;
        CurrentSlot.store(slotIndex);
        TMonotonicClock::Sleep(1);
        Busy.store(1);
        if (RunningChannels.load() != 0 || PauseUnlessCommanded(IdlePauseMs))
            PollSlot(slotIndex);
        Busy.store(0);
    }
}

// Runs between two polls: carries out the GUI's commands and waits while parked.
// False when the worker is to end.
bool TSeriThread::ServiceCommands()
{
    QMutexLocker lock(&controlLock);
    for (;;) {
        switch (pendingCommand) {
        case Command::Stop:
            CloseTransport();
            parked = true;
            break;
        case Command::Park:
            // A node that lost its connection keeps trying after the GUI's change.
            resumeAfterFailedOpen = !parked && CommType.load() != 0 && PortOpen.load() == 0;
            CloseTransport();
            parked = true;
            break;
        case Command::Open: {
            lock.unlock();
            const bool opened = OpenTransport();
            lock.relock();
            if (opened || resumeAfterFailedOpen)
                parked = false;
            resumeAfterFailedOpen = false;
            break;
        }
        case Command::None:
            break;
        }
        const bool stopping = pendingCommand == Command::Stop;
        if (pendingCommand != Command::None) {
            pendingCommand = Command::None;
            commandPending.store(false);
            ++completedCommands;
            controlChanged.wakeAll();
        }
        if (stopping)
            return false;
        if (!parked)
            return true;
        controlChanged.wait(&controlLock);
    }
}

bool TSeriThread::OpenTransport()
{
    CloseTransport();
    const auto interrupted = [this] { return stopRequested.load(); };
    if (CommType.load() == 0) {
        {
            QMutexLocker lock(&settingsLock);
            serialTransport.Configure(serialSettings);
        }
        if (!serialTransport.Open(interrupted))
            return false;
        transport = &serialTransport;
        PortOpen.store(1);
        return true;
    }
    if (!socketCreated.load())
        return false;
    {
        QMutexLocker lock(&settingsLock);
        socketTransport.SetAddress(socketHost, socketPort);
    }
    transport = &socketTransport;
    return socketTransport.Open(interrupted);
}

void TSeriThread::CloseTransport()
{
    if (transport)
        transport->Close();
    transport = nullptr;
    PortOpen.store(0);
}

bool TSeriThread::CommandWaiting() const
{
    return commandPending.load() || stopRequested.load();
}

// Sleeps, but gives way at once to a command; true if the whole pause passed.
bool TSeriThread::PauseUnlessCommanded(uint32_t ms)
{
    QMutexLocker lock(&controlLock);
    const QDeadlineTimer deadline(ms);
    while (!CommandWaiting()) {
        if (!controlChanged.wait(&controlLock, deadline))
            break;
    }
    return !CommandWaiting();
}

int TSeriThread::NextSlotIndex(int index) const
{
    if (index < 0 || index >= LastVisitIndex)
        return 0;
    const std::atomic<int> *count = channelCount.load();
    const int n = count ? count->load(std::memory_order_acquire) : 0;
    return index >= n - 1 ? 0 : index + 1;
}

void TSeriThread::PollSlot(int slotIndex)
{
    TChannelSlot &slot = Slots[slotIndex];
    if (!slot.Active.load(std::memory_order_acquire))
        return;

    slot.CounterFrequency = TMonotonicClock::Frequency;
    slot.NowCounter = TMonotonicClock::Counter();
    slot.ElapsedMs = TMonotonicClock::ElapsedMs(slot.LastPollCounter, slot.NowCounter);
    // A slot that was never polled is due at once, whatever the clock reads.
    if (slot.LastPollCounter != 0 && slot.ReadInterval >= static_cast<uint32_t>(slot.ElapsedMs))
        return;

    slot.LastPollCounter = TMonotonicClock::Counter();
    if (!SendRequest(slot))
        return;

    // Two looks at the input: after the response time, and once the time-out
    // (less 10 ms) has passed since the request.
    const int64_t requestCounter = TMonotonicClock::Counter();
    TMonotonicClock::Sleep(slot.ResponseTime);
    int64_t avail = BytesAvailable();
    const uint32_t lastLookMs = slot.TimeOut >= 10 ? slot.TimeOut - 10 : 0;
    while (avail < slot.ResponseLength) {
        const int64_t elapsed = TMonotonicClock::ElapsedMs(requestCounter, TMonotonicClock::Counter());
        TMonotonicClock::Sleep(1);
        if (static_cast<uint64_t>(elapsed) > lastLookMs) {
            avail = BytesAvailable();
            break;
        }
    }

    QByteArray rx = transport ? transport->Read(std::min(avail, RxBufferSize)) : QByteArray();
    if (avail > RxBufferSize && transport)
        transport->DiscardInput();
    // A silent node produces no message at all.
    if (CommType.load() != 0 && rx.isEmpty())
        return;

    const int64_t sinceStartMs = TMonotonicClock::ElapsedMs(slot.StartCounter, slot.LastPollCounter);
    const double sampleTime = RoundToLogTime(slot.StartTime + static_cast<double>(sinceStartMs) / MsPerDay);
    HandleResponse(slotIndex, sampleTime, rx);
}

bool TSeriThread::SendRequest(TChannelSlot &slot)
{
    const int commType = CommType.load();
    QByteArray frame;
    if (Protocol.load() == 1) {
        // Modbus TCP has no ASCII framing: such a port only keeps reconnecting.
        if (commType == 2) {
            PauseAndReconnect();
            return false;
        }
        frame = BuildAsciiRequest(slot);
    } else {
        frame = commType == 2 ? BuildTcpRequest(slot) : BuildRtuRequest(slot);
    }

    if (PortOpen.load() != 1) {
        if (commType != 0)
            PauseAndReconnect();
        return false;
    }
    if (!transport || !transport->IsConnected())
        return false;
    // A late answer to an earlier request would be taken for this one.
    if (commType == 2)
        transport->DiscardInput();
    return transport->Write(frame);
}

// A lost node: wait, then try once to connect again. The next due poll sends
// when the connection is back.
void TSeriThread::PauseAndReconnect()
{
    if (!socketCreated.load() || !PauseUnlessCommanded(ReconnectPauseMs))
        return;
    {
        QMutexLocker lock(&settingsLock);
        socketTransport.SetAddress(socketHost, socketPort);
    }
    transport = &socketTransport;
    socketTransport.Open([this] { return CommandWaiting(); });
}

int64_t TSeriThread::BytesAvailable()
{
    if (PortOpen.load() != 1 || !transport)
        return 0;
    return transport->BytesAvailable();
}

bool TSeriThread::HandleResponse(int slotIndex, double sampleTime, QByteArray &rx)
{
    TChannelSlot &slot = Slots[slotIndex];
    TParseContext context;
    context.ErrorCount = &ErrorCount;
    context.ShowCommMessage = [this](const QString &text) { ShowCommMessage(text); };

    ParseResult result;
    if (Protocol.load() == 1)
        result = ParseAsciiResponse(slot, rx, context);
    else if (slot.CommType == 2)
        result = ParseTcpResponse(slot, rx, context);
    else
        result = ParseRtuResponse(slot, rx, context);

    // The write slot: the parser has set WriteDone; nothing is shown or logged.
    if (result.Type == 7)
        return false;
    if (result.Status != 0) {
        WriteErrorLog(slot, lastCommMessage);
        return false;
    }

    const QString text = FormatValue(result.Raw, result.Type, slot.FormatFloat, decimalSeparator);
    const bool repeated = slot.LogOnlyChanges && text == slot.LastValue;
    slot.LastValue = text;
    if (repeated)
        return false;

    FeedCharts(slot, sampleTime, text);
    if (TEngineReport *target = report.load())
        target->ShowChannelValue(slot.ChannelName, text);
    WriteLogSample(slot, LineNumber[slotIndex], sampleTime, text);
    return true;
}

void TSeriThread::FeedCharts(const TChannelSlot &slot, double sampleTime, const QString &valueText)
{
    TEngineReport *target = report.load();
    if (!target)
        return;
    QString numberText = valueText;
    numberText.replace(decimalSeparator, QLatin1Char('.'));
    bool isNumber = false;
    const double value = numberText.toDouble(&isNumber);
    // A text that is no number (an F32 NaN) has no place on a curve.
    if (!isNumber)
        return;
    for (const TSeriesInfo &binding : slot.chartBindings())
        target->FeedChartPoint(binding.Title, binding.PortIndex, binding.SlotIndex, sampleTime, value,
                               binding.Title + QLatin1Char(' ') + valueText, slot.PointColor);
}

void TSeriThread::ShowCommMessage(const QString &text)
{
    lastCommMessage = text;
    if (TEngineReport *target = report.load())
        target->ShowCommMessage(text);
}
