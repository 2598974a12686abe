#include "acquisition/polling/PortWorker.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/modbus/FormatValue.h"
#include "acquisition/modbus/Framing.h"
#include "acquisition/polling/AnswerTally.h"
#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/publish/ValueSink.h"
#include "config/datalog/DataLogFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

constexpr double MsPerDay = 86400000.0;
// How often a caller waiting for the worker keeps its own window painted.
constexpr int CallerPumpMs = 20;
// A counter value later than any due time: nothing is due.
constexpr int64_t NeverDue = std::numeric_limits<int64_t>::max();

// The due time of the poll after one that was due at `due` and made at `pollCounter`:
// the next point of the slot's grid after the poll. Points that passed while the
// port was busy are dropped, so a late poll is made once and not caught up on.
int64_t nextOnGrid(int64_t due, int64_t pollCounter, uint64_t intervalMs)
{
    const int64_t period = int64_t(intervalMs) * (MonotonicClock::Frequency / 1000);
    if (period == 0)
        return pollCounter;
    const int64_t next = due + period;
    if (next > pollCounter)
        return next;
    return next + ((pollCounter - next) / period + 1) * period;
}

QDeadlineTimer deadlineAt(int64_t counter)
{
    if (counter == NeverDue)
        return QDeadlineTimer(QDeadlineTimer::Forever);
    return QDeadlineTimer(MonotonicClock::timePoint(counter), Qt::PreciseTimer);
}

// The slot's sample time (days) at a counter value: its start time plus the
// performance counter's time since then.
double sampleTimeAt(const ChannelSlot &slot, int64_t counter)
{
    const int64_t sinceStartMs = MonotonicClock::elapsedMs(slot.startCounter, counter);
    return roundToLogTime(slot.startTime + static_cast<double>(sinceStartMs) / MsPerDay);
}

// The counter value at a time of the slot's sample clock, on the whole millisecond after.
int64_t counterAt(const ChannelSlot &slot, double sampleTime)
{
    const auto sinceStartMs = static_cast<int64_t>(std::ceil((sampleTime - slot.startTime) * MsPerDay));
    return slot.startCounter + sinceStartMs * (MonotonicClock::Frequency / 1000);
}

QChar firstCharOr(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

} // namespace

PortWorker::PortWorker(EngineReport *engineReport, QObject *parent)
    : QThread(parent), report(engineReport), decimalSeparator(firstCharOr(systemDecimalPoint(), QLatin1Char('.'))),
      exchangeStatistics(MonotonicClock::counter()),
      socketTransport([this](bool connected) { portOpen.store(connected ? 1 : 0); })
{
    for (ChannelSlot &slot : channelSlots)
        slot.active.setOnStart([this] { slotsChanged(); });
    chooseFraming();
}

PortWorker::~PortWorker()
{
    stop();
}

// ---- control from the GUI thread ------------------------------------------------

bool PortWorker::issueCommand(Command command)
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

bool PortWorker::openPort()
{
    if (portOpen.load() != 0)
        return true;
    if (stopRequested.load())
        return false;
    if (!isRunning()) {
        comeRound();
        start(QThread::TimeCriticalPriority);
    }
    issueCommand(Command::Open);
    return portOpen.load() == 1;
}

bool PortWorker::closePort()
{
    if (isRunning())
        issueCommand(Command::Park);
    return portOpen.load() == 0;
}

void PortWorker::hold()
{
    if (isRunning())
        issueCommand(Command::Hold);
}

void PortWorker::release()
{
    if (isRunning())
        issueCommand(Command::Release);
}

bool PortWorker::isPortOpen() const
{
    return portOpen.load() == 1;
}

bool PortWorker::isParked() const
{
    QMutexLocker lock(&controlLock);
    return parked;
}

void PortWorker::stop()
{
    stopRequested.store(true);
    if (isRunning())
        issueCommand(Command::Stop);
    wait();
}

CommType PortWorker::commType() const
{
    return m_commType.load();
}

void PortWorker::setCommType(CommType kind)
{
    m_commType.store(kind);
    chooseFraming();
}

SerialProtocol PortWorker::protocol() const
{
    return m_protocol.load();
}

void PortWorker::setProtocol(SerialProtocol serialProtocol)
{
    m_protocol.store(serialProtocol);
    chooseFraming();
}

void PortWorker::chooseFraming()
{
    const std::optional<FramingKind> kind = framingOf(m_commType.load(), m_protocol.load());
    framing.store(kind ? &framingFor(*kind) : nullptr);
}

void PortWorker::createSocket()
{
    socketCreated.store(true);
}

void PortWorker::setSocketAddress(const QString &host, quint16 port)
{
    QMutexLocker lock(&settingsLock);
    socketHost = host;
    socketPort = port;
}

void PortWorker::slotsChanged()
{
    QMutexLocker lock(&controlLock);
    scheduleChanged = true;
    controlChanged.wakeAll();
}

void PortWorker::setChannelCountSource(const std::atomic<int> *count)
{
    channelCount.store(count);
}

void PortWorker::setReport(EngineReport *engineReport)
{
    report.store(engineReport);
}

void PortWorker::setValueSink(ValueSink *sink)
{
    valueSink.store(sink);
}

bool PortWorker::combining() const
{
    return m_combining.load();
}

void PortWorker::setCombining(bool on)
{
    m_combining.store(on);
}

int PortWorker::combineLimit() const
{
    return m_combineLimit.load();
}

void PortWorker::setCombineLimit(int registers)
{
    m_combineLimit.store(std::clamp(registers, 1, MaxRegistersPerRead));
}

template <typename Value, typename Field>
void PortWorker::changeSetting(Value value, Field field)
{
    const bool reopen = isPortOpen();
    if (reopen)
        closePort();
    {
        QMutexLocker lock(&settingsLock);
        serialSettings.*field = value;
    }
    if (reopen)
        openPort();
}

QString PortWorker::portName() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.portName;
}

void PortWorker::setPortName(const QString &name)
{
    changeSetting(name, &SerialSettings::portName);
}

uint32_t PortWorker::baudRate() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.baudRate;
}

void PortWorker::setBaudRate(uint32_t baudRate)
{
    changeSetting(baudRate, &SerialSettings::baudRate);
}

uint8_t PortWorker::byteSize() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.byteSize;
}

void PortWorker::setByteSize(uint8_t byteSize)
{
    changeSetting(byteSize, &SerialSettings::byteSize);
}

uint8_t PortWorker::parity() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.parity;
}

void PortWorker::setParity(uint8_t parity)
{
    changeSetting(parity, &SerialSettings::parity);
}

uint8_t PortWorker::stopBits() const
{
    QMutexLocker lock(&settingsLock);
    return serialSettings.stopBits;
}

void PortWorker::setStopBits(uint8_t stopBits)
{
    changeSetting(stopBits, &SerialSettings::stopBits);
}

// ---- the worker -----------------------------------------------------------------

void PortWorker::run()
{
#ifdef Q_OS_LINUX
    // A sleeping thread's wake-up may come up to its timer slack late (50 us by
    // default), so that the kernel can serve several timers at once; the poll
    // schedule wants each due time kept.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
    while (serviceCommands()) {
        comeRound();
        int64_t earliestDue = NeverDue;
        const int64_t now = MonotonicClock::counter();
        const int slotIndex = nextDueSlot(now, earliestDue);
        if (slotIndex < 0) {
            writeDueLogs(now, now);
            waitForDueSlot(std::min(earliestDue, nextLogRound));
            continue;
        }
        // Lines that fall due while the poll runs are written before it.
        const ChannelSlot &next = channelSlots[slotIndex];
        writeDueLogs(now, now + int64_t(next.responseTime + next.timeOut) * (MonotonicClock::Frequency / 1000));
        lastPolledSlot = slotIndex;
        currentSlot.store(slotIndex);
        busy.store(1);
        if (runningChannels.load() != 0 || pauseUnlessCommanded(IdlePauseMs))
            pollSlot(slotIndex);
        busy.store(0);
    }
}

// Runs between two polls: carries out the GUI's commands and waits while parked.
// False when the worker is to end.
bool PortWorker::serviceCommands()
{
    QMutexLocker lock(&controlLock);
    for (;;) {
        switch (pendingCommand) {
        case Command::Stop:
        case Command::Park:
            // Nothing waits in memory while the port is closed.
            writeAllLogs();
            closeTransport();
            parked = true;
            break;
        case Command::Hold:
            held = true;
            break;
        case Command::Release:
            held = false;
            break;
        case Command::Open: {
            lock.unlock();
            // A port opened again tries combined reads afresh.
            readAlone.fill(false);
            noteConnection(openTransport());
            lock.relock();
            // A port that cannot be had now is tried again every few seconds.
            parked = false;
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
        if (!parked && !held)
            return true;
        const WaitMark mark(*this);
        controlChanged.wait(&controlLock);
    }
}

bool PortWorker::openTransport()
{
    closeTransport();
    return connectTransport([this] { return stopRequested.load(); });
}

bool PortWorker::connectTransport(const PortTransport::InterruptTest &interrupted)
{
    if (linkOf(commType()) == LinkKind::Serial) {
        {
            QMutexLocker lock(&settingsLock);
            serialTransport.configure(serialSettings);
            exchangeStatistics.setSerialLine(serialSettings);
        }
        if (!serialTransport.open(interrupted))
            return false;
        {
            QMutexLocker lock(&settingsLock);
            frameSilence = frameSilenceMicroseconds(serialSettings) * (MonotonicClock::Frequency / 1'000'000);
        }
        lineQuietFrom = 0;
        transport = &serialTransport;
        portOpen.store(1);
        return true;
    }
    frameSilence = 0;
    if (!socketCreated.load())
        return false;
    {
        QMutexLocker lock(&settingsLock);
        socketTransport.setAddress(socketHost, socketPort);
    }
    transport = &socketTransport;
    exchangeStatistics.setSerialLine(std::nullopt);
    return socketTransport.open(interrupted);
}

void PortWorker::closeTransport()
{
    if (transport)
        transport->close();
    transport = nullptr;
    portOpen.store(0);
}

void PortWorker::comeRound()
{
    lastRoundCounter.store(MonotonicClock::counter(), std::memory_order_relaxed);
}

PortWorker::WaitMark::WaitMark(PortWorker &owner) : worker(owner)
{
    worker.waiting.store(true, std::memory_order_relaxed);
}

PortWorker::WaitMark::~WaitMark()
{
    worker.comeRound();
    worker.waiting.store(false, std::memory_order_relaxed);
}

bool PortWorker::commandWaiting() const
{
    return commandPending.load() || stopRequested.load();
}

// Sleeps, but gives way at once to a command; true if the whole pause passed.
bool PortWorker::pauseUnlessCommanded(uint32_t ms)
{
    QMutexLocker lock(&controlLock);
    const QDeadlineTimer deadline(ms);
    const WaitMark mark(*this);
    while (!commandWaiting()) {
        if (!controlChanged.wait(&controlLock, deadline))
            break;
    }
    return !commandWaiting();
}

// The slots the worker visits: those of the port's channel names (at least
// slot 0), and slot 0 alone on the register write's worker.
int PortWorker::visitCount() const
{
    if (portIndex.load() == WritePortIndex)
        return 1;
    const std::atomic<int> *count = channelCount.load();
    const int n = count ? count->load(std::memory_order_acquire) : 0;
    return std::clamp(n, 1, SlotCount);
}

// The next active slot that is due by `now`, walking the slots in order from the
// one after the slot polled last (a slot never polled is always due), so that due
// slots take their turns in slot order and none waits behind the others. -1 when
// none is due; earliestDue is then the time the first one falls due.
int PortWorker::nextDueSlot(int64_t now, int64_t &earliestDue) const
{
    const int count = visitCount();
    const int first = (lastPolledSlot + 1) % count;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        const ChannelSlot &slot = channelSlots[index];
        if (!slot.active.load(std::memory_order_acquire))
            continue;
        const int64_t due = slot.lastPollCounter == 0 ? 0 : nextDue[index];
        if (due <= now)
            return index;
        earliestDue = std::min(earliestDue, due);
    }
    return -1;
}

// Sleeps until the counter reaches dueCounter, a command comes or the slots change.
void PortWorker::waitForDueSlot(int64_t dueCounter)
{
    QMutexLocker lock(&controlLock);
    const QDeadlineTimer deadline = deadlineAt(dueCounter);
    const WaitMark mark(*this);
    while (!commandWaiting() && !scheduleChanged) {
        if (!controlChanged.wait(&controlLock, deadline))
            break;
    }
    scheduleChanged = false;
}

void PortWorker::pollSlot(int slotIndex)
{
    ChannelSlot &slot = channelSlots[slotIndex];
    if (!slot.active.load())
        return;

    keepLineSilence();
    // The interval runs from request to request, whatever the outcome.
    const int64_t pollCounter = MonotonicClock::counter();
    if (const std::optional<ReadGroup> group = combinedGroup(slotIndex, pollCounter)) {
        pollGroup(*group);
        return;
    }
    scheduleSlot(slotIndex, pollCounter);
    // One framing for the whole poll, even if the port's protocol is changed meanwhile.
    readSlot(slotIndex, framing.load());
}

void PortWorker::scheduleSlot(int slotIndex, int64_t pollCounter)
{
    ChannelSlot &slot = channelSlots[slotIndex];
    const bool firstPoll = slot.lastPollCounter == 0;
    const int64_t due = firstPoll ? pollCounter : nextDue[slotIndex];
    nextDue[slotIndex] = nextOnGrid(due, pollCounter, slot.readInterval);
    slot.lastPollCounter = pollCounter;
    if (firstPoll && combining())
        joinPeersGrid(slotIndex, pollCounter);
}

void PortWorker::readSlot(int slotIndex, const Framing *portFraming)
{
    ChannelSlot &slot = channelSlots[slotIndex];
    const std::optional<WireExchange> exchange = exchangeRequest(slot, portFraming);
    if (!exchange)
        return;
    // Nothing by the time-out is judged like any other answer: a "TIMEOUT ERROR",
    // on a serial line and over TCP alike.
    const ParseResult result = portFraming->parseAnswer(slot, exchange->answer);
    noteExchange(slot, *exchange, result.status);
    deliverAnswer(slotIndex, *portFraming, pollSampleTime(slot), result);
}

std::optional<PortWorker::WireExchange> PortWorker::exchangeRequest(ChannelSlot &slot, const Framing *portFraming)
{
    WireExchange exchange;
    if (!sendRequest(slot, portFraming, exchange.request))
        return std::nullopt;
    const int64_t sentCounter = MonotonicClock::counter();
    exchange.answer = awaitAnswer(slot, *portFraming, exchange.request, sentCounter);
    exchange.responseMicros = MonotonicClock::counter() - sentCounter;
    return exchange;
}

void PortWorker::noteExchange(const ChannelSlot &request, const WireExchange &exchange, ParseStatus status)
{
    exchangeStatistics.noteExchange(request.slaveId, exchange.request, exchange.answer, status,
                                    exchange.responseMicros);
}

double PortWorker::pollSampleTime(const ChannelSlot &slot) const
{
    return sampleTimeAt(slot, slot.lastPollCounter);
}

void PortWorker::joinPeersGrid(int slotIndex, int64_t pollCounter)
{
    const uint64_t interval = channelSlots[slotIndex].readInterval;
    const int64_t period = int64_t(interval) * (MonotonicClock::Frequency / 1000);
    const int count = visitCount();
    for (int index = 0; index < count; ++index) {
        const ChannelSlot &peer = channelSlots[index];
        if (index == slotIndex || !peer.active.load(std::memory_order_acquire) || peer.lastPollCounter == 0 ||
            peer.readInterval != interval)
            continue;
        // The first point of the peer's grid after this poll.
        nextDue[slotIndex] = nextOnGrid(nextDue[index] - period, pollCounter, interval);
        return;
    }
}

QByteArray PortWorker::takeAnswer(int64_t avail)
{
    if (!transport)
        return QByteArray();
    QByteArray rx = transport->read(std::min(avail, RxBufferSize));
    if (avail > RxBufferSize)
        transport->discardInput();
    return rx;
}

void PortWorker::keepLineSilence()
{
    if (frameSilence > 0 && lineQuietFrom > 0)
        MonotonicClock::sleepUntil(lineQuietFrom + frameSilence);
}

// Waits for the answer to the request just sent and takes it: the answer alone
// the moment it is complete, or whatever has arrived once the time-out (less
// 10 ms) has passed since the request. The line is quiet from then on.
QByteArray PortWorker::awaitAnswer(const ChannelSlot &slot, const Framing &portFraming, const QByteArray &request,
                                   int64_t requestCounter)
{
    const uint32_t lastLookMs = slot.timeOut >= 10 ? slot.timeOut - 10 : 0;
    const int64_t lastLook = requestCounter + int64_t(lastLookMs) * (MonotonicClock::Frequency / 1000);
    const QByteArray rx = portFraming.findAnswer
                              ? awaitFramedAnswer(slot, portFraming, request, requestCounter, lastLook)
                              : awaitSizedAnswer(slot, portFraming, lastLook);
    lineQuietFrom = MonotonicClock::counter();
    return rx;
}

// A Modbus TCP answer says its own length: it is taken the moment it is complete.
QByteArray PortWorker::awaitSizedAnswer(const ChannelSlot &slot, const Framing &portFraming, int64_t lastLook)
{
    const QDeadlineTimer deadline = deadlineAt(lastLook);
    int64_t avail = bytesAvailable();
    for (;;) {
        const QByteArray head = socketTransport.peek(portFraming.headLength);
        const qsizetype complete = portFraming.answerLength(head);
        // A late answer to an earlier request is dropped, and the wait goes on.
        if (complete > 0 && avail >= complete && portFraming.isEarlierAnswer(head, uint16_t(slot.transactionId))) {
            socketTransport.read(complete);
            continue;
        }
        if ((complete > 0 && avail >= complete) || deadline.hasExpired())
            return takeAnswer(avail);
        if (!socketTransport.waitForInput(deadline))
            return takeAnswer(bytesAvailable());
        avail = socketTransport.bufferedBytes();
    }
}

// A serial framing's answer (on a line or over TCP) is found in what has arrived
// each time more comes (echo and stray bytes before it passed over) and taken the
// moment it is complete. An answer that repeats the request, as a write's does, may
// be an adapter's echo with the slave's own answer still to come: it is taken once
// the response time has passed since the request, unless more came before.
QByteArray PortWorker::awaitFramedAnswer(const ChannelSlot &slot, const Framing &portFraming,
                                         const QByteArray &request, int64_t requestCounter, int64_t lastLook)
{
    const QDeadlineTimer deadline = deadlineAt(lastLook);
    const int64_t echoWait = requestCounter + int64_t(slot.responseTime) * (MonotonicClock::Frequency / 1000);
    const QDeadlineTimer echoDeadline = deadlineAt(std::min(echoWait, lastLook));
    while (transport) {
        const QByteArray rx = transport->peek(RxBufferSize);
        const AnswerSpan span = portFraming.findAnswer(request, rx);
        if (span.isComplete() && (!span.repeatsRequest || echoDeadline.hasExpired())) {
            transport->read(span.start + span.length);
            return rx.mid(span.start, span.length);
        }
        if (deadline.hasExpired() || !transport->isConnected())
            break;
        transport->waitForInput(span.isComplete() ? echoDeadline : deadline);
    }
    return takeAnswer(bytesAvailable());
}

bool PortWorker::sendRequest(ChannelSlot &slot, const Framing *portFraming, QByteArray &sent)
{
    // Modbus TCP has no ASCII framing: such a port only keeps reconnecting.
    if (!portFraming) {
        pauseAndReconnect();
        return false;
    }
    const QByteArray frame = portFraming->buildRequest(slot, ++lastTransactionId);
    const bool serial = linkOf(commType()) == LinkKind::Serial;

    if (portOpen.load() != 1) {
        pauseAndReconnect();
        return false;
    }
    if (!transport || !transport->isConnected()) {
        if (serial)
            loseSerialDevice();
        return false;
    }
    // A late answer to an earlier request would be taken for this one.
    transport->discardInput();
    sent = frame;
    if (transport->write(frame))
        return true;
    if (serial && !transport->isConnected())
        loseSerialDevice();
    return false;
}

// A serial device that went away (an adapter unplugged) is closed and reopened
// like a lost node.
void PortWorker::loseSerialDevice()
{
    closeTransport();
    noteConnection(false);
}

void PortWorker::noteConnection(bool connected)
{
    if (connected != connectionLost)
        return;
    connectionLost = !connected;
    const QString state = connected ? QStringLiteral("CONNECTION RESTORED") : NoConnectionText;
    const QString text = portName() + QStringLiteral(" : ") + state;
    lastCommMessage = text;
    if (EngineReport *target = report.load()) {
        // The register write's borrowed connection says nothing of the port's own.
        if (portIndex.load() == WritePortIndex)
            target->showCommMessage(text);
        else
            target->showPortConnection(portName(), connected, text);
    }
    const int count = visitCount();
    for (int index = 0; index < count; ++index) {
        ChannelSlot &slot = channelSlots[index];
        // The port's own notice stands for its channels' faults, and ends them.
        slot.failedInARow = 0;
        slot.shownFault.clear();
        if (slot.active.load(std::memory_order_acquire))
            logError(slot, text);
    }
}

// A lost node: wait, then try once to connect again. The next due poll sends
// when the connection is back.
void PortWorker::pauseAndReconnect()
{
    if (linkOf(commType()) == LinkKind::Tcp && !socketCreated.load())
        return;
    noteConnection(false);
    writeAllLogs();
    if (!pauseUnlessCommanded(ReconnectPauseMs))
        return;
    closeTransport();
    noteConnection(connectTransport([this] { return commandWaiting(); }));
}

int64_t PortWorker::bytesAvailable()
{
    if (portOpen.load() != 1 || !transport)
        return 0;
    return transport->bytesAvailable();
}

bool PortWorker::deliverAnswer(int slotIndex, const Framing &portFraming, double sampleTime, const ParseResult &result)
{
    ChannelSlot &slot = channelSlots[slotIndex];
    noteChannelFault(slotIndex, result);
    if (!reportAnswer(slot, portFraming, result))
        return false;

    // A curve never bridges a silence of more than three read intervals (a stopped
    // channel, a lost slave); nor the time before this run, whose points came from the logs.
    if (slot.lastAnswerTime == 0 || sampleTime - slot.lastAnswerTime > 3.0 * slot.readInterval / MsPerDay)
        slot.curveBreakPending = true;
    slot.lastAnswerTime = sampleTime;

    // Bits stay 0 and 1 whatever the scaling says.
    Sample sample = readsBits(slot.function)
        ? decodeSample(sampleTime, result.raw, result.type, slot.decimalsIndex, decimalSeparator)
        : scaledSample(sampleTime, result.raw, result.type, slot.decimalsIndex, slot.scaling, decimalSeparator);
    sample.unit = slot.scaling.unit;
    const bool repeated = slot.logOnlyChanges && sample.text == slot.lastValue;
    slot.lastValue = sample.text;
    if (repeated)
        return false;

    // A sample time of 0 would put the point at 30 December 1899, before every
    // other one, and the log line out of order: such a value is only shown.
    const bool timed = sampleTime > 0;
    if (timed)
        feedCharts(slot, sample);
    if (EngineReport *target = report.load())
        target->showChannelValue(slot.channelName, sample.text);
    if (timed) {
        appendLogSample(slot, lineNumber[slotIndex], sample);
        noteLogDue(slot, pendingLogDue(slot));
    }
    if (ValueSink *sink = valueSink.load())
        sink->takeValue(slot.groupName, slot.channelName, sample);
    tellLogNotices(slot);
    return true;
}

void PortWorker::writeDueLogs(int64_t now, int64_t by)
{
    if (by < nextLogRound)
        return;
    nextLogRound = NeverDue;
    const int count = visitCount();
    for (int index = 0; index < count; ++index) {
        ChannelSlot &slot = channelSlots[index];
        if (slot.active.load(std::memory_order_acquire))
            noteLogDue(slot, writeDueLog(slot, sampleTimeAt(slot, now), sampleTimeAt(slot, by)));
    }
}

void PortWorker::noteLogDue(const ChannelSlot &slot, std::optional<double> due)
{
    if (due)
        nextLogRound = std::min(nextLogRound, counterAt(slot, *due));
}

void PortWorker::writeAllLogs()
{
    const int count = visitCount();
    for (int index = 0; index < count; ++index) {
        ChannelSlot &slot = channelSlots[index];
        if (slot.active.load(std::memory_order_acquire))
            writePendingLog(slot);
    }
    nextLogRound = NeverDue;
}

// Counts the answer, tells the message panel and logs a failed answer; true
// when the answer carries a value to deliver.
bool PortWorker::reportAnswer(ChannelSlot &slot, const Framing &portFraming, const ParseResult &result)
{
    if (const std::optional<QString> panelText = tallyAnswer(slot, portFraming, result, errorCount))
        showCommMessage(*panelText);
    // The write slot: its dialog looks at writeDone; nothing is delivered or logged.
    if (result.type == ValueType::RegisterWrite)
        return false;
    if (result.status != ParseStatus::Good) {
        logError(slot, lastCommMessage);
        tellLogNotices(slot);
        return false;
    }
    return true;
}

void PortWorker::noteChannelFault(int slotIndex, const ParseResult &result)
{
    ChannelSlot &slot = channelSlots[slotIndex];
    // The write slot's dialog tells its own outcome.
    if (result.type == ValueType::RegisterWrite || portIndex.load() == WritePortIndex)
        return;
    slot.failedInARow = result.status == ParseStatus::Good ? 0 : slot.failedInARow + 1;
    const QString fault = slot.failedInARow >= FailedAnswersInSight ? result.message : QString();
    if (fault == slot.shownFault)
        return;
    slot.shownFault = fault;
    if (EngineReport *target = report.load())
        target->showChannelFault(slot.channelName, {portIndex.load(), slotIndex}, fault);
}

void PortWorker::feedCharts(ChannelSlot &slot, const Sample &sample)
{
    EngineReport *target = report.load();
    // A type that carries no value has no place on a curve.
    if (!target || sample.text.isEmpty())
        return;
    const ChartBindingList bindings = slot.chartBindings();
    if (slot.curveBreakPending) {
        for (const ChartBinding &binding : bindings)
            target->breakChartCurve(binding.title, binding.window);
        slot.curveBreakPending = false;
    }
    for (const ChartBinding &binding : bindings)
        target->feedChartPoint(binding.title, binding.window, sample);
}

// A log that stopped or started again being written, or values the value sink
// could not pass on, are told once, in the status bar and in the channel's error
// log (which may be the one failing: its line then waits).
void PortWorker::tellLogNotices(ChannelSlot &slot)
{
    ValueSink *sink = valueSink.load();
    const std::optional<QString> sinkNotice =
        sink ? sink->takeNotice(slot.groupName, slot.channelName) : std::optional<QString>();
    for (const std::optional<QString> &notice : {takeDataLogNotice(slot), takeErrorLogNotice(slot), sinkNotice}) {
        if (!notice)
            continue;
        const QString text = slot.channelName + QStringLiteral(" : ") + *notice;
        showCommMessage(text);
        logError(slot, text);
    }
}

// A line of the slot's error log, which the value sink receives as well.
void PortWorker::logError(ChannelSlot &slot, const QString &text)
{
    const double errorTime = localNowDays();
    writeErrorLog(slot, text, errorTime);
    if (ValueSink *sink = valueSink.load())
        sink->takeError(slot.groupName, slot.channelName, errorTime, text);
}

void PortWorker::showCommMessage(const QString &text)
{
    lastCommMessage = text;
    if (EngineReport *target = report.load())
        target->showCommMessage(text);
}
