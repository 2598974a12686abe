#pragma once

#include "acquisition/polling/ChannelSlot.h"
#include "acquisition/polling/ReadGroups.h"
#include "acquisition/statistics/PortStatistics.h"
#include "config/ProtocolWords.h"
#include "acquisition/transport/SerialSettings.h"
#include "acquisition/transport/SerialTransport.h"
#include "acquisition/transport/TcpTransport.h"
#include "config/Sample.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

class EngineReport;
class ValueSink;
struct Framing;
struct ParseResult;

// The worker of one port: owns the port (serial line or TCP connection) and 247
// channel slots, and polls every active slot at its read interval. A slot's polls
// keep to a fixed grid (first poll + n x read interval), so its period does not
// drift. The worker walks the slots in order from the one after the slot polled
// last and polls the first that is due, so due slots take turns in slot order;
// when none is due it sleeps until the next one is, a command comes or a slot is
// started. Between polls it also writes the data log lines that no value wrote in
// time (writeDueLog), so that none waits in memory for more than about a third
// of a second. On a combining port, channels of one slave and function that fall
// due together are read with one request (CombinedReads.cpp). The GUI thread changes slots only while a slot is inactive or the
// worker is parked (closePort); closePort parks the worker between two polls,
// never inside one.
class PortWorker : public QThread {
    Q_OBJECT

public:
    static constexpr int SlotCount = 247;
    static constexpr int64_t RxBufferSize = 4100;
    // The temporary worker of a register write; it uses slot 0 only.
    static constexpr int WritePortIndex = 253;
    static constexpr uint32_t ReconnectPauseMs = 5000;
    static constexpr uint32_t IdlePauseMs = 500;
    static constexpr int DefaultCombineLimit = MaxRegistersPerRead;

    explicit PortWorker(EngineReport *report = nullptr, QObject *parent = nullptr);
    // Stops the worker and releases the port.
    ~PortWorker() override;

    std::atomic<int> errorCount{0};
    std::atomic<int> portOpen{0};
    std::atomic<int> busy{0};
    std::atomic<int> currentSlot{-1};
    std::atomic<int> portIndex{0};
    std::atomic<int> runningChannels{0};

    // Slot `index` of the port, 0 to SlotCount - 1.
    ChannelSlot &channelSlot(int index) { return channelSlots[size_t(index)]; }
    const ChannelSlot &channelSlot(int index) const { return channelSlots[size_t(index)]; }
    // The running number of the slot's next data log line; set only while the
    // slot is inactive or the worker is parked.
    int32_t lineNumberOf(int index) const { return lineNumber[size_t(index)]; }
    void setLineNumber(int index, int32_t number) { lineNumber[size_t(index)] = number; }

    // Opens the port and releases the worker (the thread starts on the first
    // call). Does nothing when portOpen is already set. True if the port is open.
    bool openPort();
    // Parks the worker between two polls and closes the port. True if the port
    // is closed afterwards.
    bool closePort();
    // Holds the worker between two polls, its port left open, until release():
    // meanwhile its slots may be changed. Returns at once when the thread has
    // not started.
    void hold();
    void release();
    bool isPortOpen() const;
    // The worker waits between polls with its port closed.
    bool isParked() const;
    // Ends the worker for good and releases the port.
    void stop();
    // When the worker last came round its loop or woke from a wait (monotonic
    // counter); a worker stuck inside a poll or a connect stops advancing it.
    int64_t lastRound() const { return lastRoundCounter.load(std::memory_order_relaxed); }
    // The worker sleeps until a poll is due, a command comes or a pause ends.
    bool isWaiting() const { return waiting.load(std::memory_order_relaxed); }

    // How the port is reached and how its serial frames are framed. Setting
    // either chooses the framing every later poll uses.
    CommType commType() const;
    void setCommType(CommType kind);
    SerialProtocol protocol() const;
    void setProtocol(SerialProtocol serialProtocol);

    // Makes this an Ethernet node port; the address is given by setSocketAddress.
    void createSocket();
    void setSocketAddress(const QString &host, quint16 port);

    // The serial settings; a setter on an open port closes, stores and reopens.
    QString portName() const;
    void setPortName(const QString &name);
    uint32_t baudRate() const;
    void setBaudRate(uint32_t baudRate);
    uint8_t byteSize() const;
    void setByteSize(uint8_t byteSize);
    uint8_t parity() const;
    void setParity(uint8_t parity);
    uint8_t stopBits() const;
    void setStopBits(uint8_t stopBits);

    // Combined reads (off: one request per channel, as before): channels of one slave
    // and function that fall due together and whose registers lie within the limit
    // (registers per request; coils: 16 per register) are read with one request, and
    // channels of one interval share one grid of due times. May change at any time.
    bool combining() const;
    void setCombining(bool on);
    int combineLimit() const;
    void setCombineLimit(int registers);

    // The live count of the port's channel names, which bounds the visiting order.
    void setChannelCountSource(const std::atomic<int> *channelCount);
    void setReport(EngineReport *report);
    // Also receives every logged value and every logged error; null for none.
    void setValueSink(ValueSink *sink);
    // What came of the port's requests, per slave; the GUI thread reads and resets it.
    PortStatistics &statistics() { return exchangeStatistics; }

protected:
    void run() override;

private:
    enum class Command { None, Open, Park, Hold, Release, Stop };

    bool issueCommand(Command command);
    bool serviceCommands();
    bool openTransport();
    // Opens the port's device or connection; true once it can be used.
    bool connectTransport(const PortTransport::InterruptTest &interrupted);
    // The connection was lost or is back: told once per change to the report
    // ("<port> : NO CONNECTION", "<port> : CONNECTION RESTORED"), which marks the
    // port's channels while it is lost, and in the error log of every channel of the port.
    void noteConnection(bool connected);
    void loseSerialDevice();
    void closeTransport();
    bool pauseUnlessCommanded(uint32_t ms);
    bool commandWaiting() const;
    void comeRound();

    int visitCount() const;
    int nextDueSlot(int64_t now, int64_t &earliestDue) const;
    void waitForDueSlot(int64_t dueCounter);
    // Wakes the worker to look at its schedule again (a slot was started).
    void slotsChanged();
    void pollSlot(int slotIndex);
    // Moves the slot's grid on past a poll made at pollCounter.
    void scheduleSlot(int slotIndex, int64_t pollCounter);
    // Reads the slot alone: request, answer, delivery.
    void readSlot(int slotIndex, const Framing *portFraming);
    // The bytes of an answer, at most the buffer's worth; the rest is dropped.
    QByteArray takeAnswer(int64_t avail);
    // The sample time of the slot's last request.
    double pollSampleTime(const ChannelSlot &slot) const;

    // Combined reads (CombinedReads.cpp).
    // The group the due slot is read with; nothing when it is read alone.
    std::optional<ReadGroup> combinedGroup(int slotIndex, int64_t now) const;
    ChannelRead channelRead(int slotIndex) const;
    void pollGroup(const ReadGroup &group);
    void prepareCombinedRequest(const ReadGroup &group);
    // Reads the group's channels one by one from now on, and now.
    void readGroupAlone(const ReadGroup &group, const Framing *portFraming);
    // A channel polled for the first time on a combining port takes the grid of a
    // running channel of its interval.
    void joinPeersGrid(int slotIndex, int64_t pollCounter);
    QByteArray awaitAnswer(const ChannelSlot &slot, const Framing &portFraming, const QByteArray &request,
                           int64_t requestCounter);
    QByteArray awaitSizedAnswer(const ChannelSlot &slot, const Framing &portFraming, int64_t lastLook);
    QByteArray awaitFramedAnswer(const ChannelSlot &slot, const Framing &portFraming, const QByteArray &request,
                                 int64_t requestCounter, int64_t lastLook);
    // On a serial line: sleeps until the silence after the last frame has passed.
    void keepLineSilence();
    // Sends the slot's request; `sent` is the frame. False when it could not be sent.
    bool sendRequest(ChannelSlot &slot, const Framing *portFraming, QByteArray &sent);
    void pauseAndReconnect();
    int64_t bytesAvailable();
    // One request on the wire and what came back for it.
    struct WireExchange {
        QByteArray request;
        QByteArray answer;
        int64_t responseMicros = 0; // from the end of the sending to the answer taken
    };
    // Sends the request, waits for its answer and takes it; nothing when no
    // request could be sent.
    std::optional<WireExchange> exchangeRequest(ChannelSlot &slot, const Framing *portFraming);
    // The port's statistics count the exchange once, with the judgement of its answer.
    void noteExchange(const ChannelSlot &request, const WireExchange &exchange, ParseStatus status);
    // Counts, tells, logs and delivers the judged answer of one channel.
    bool deliverAnswer(int slotIndex, const Framing &portFraming, double sampleTime, const ParseResult &result);
    bool reportAnswer(ChannelSlot &slot, const Framing &portFraming, const ParseResult &result);
    // Counts the channel's failed answers in a row; tells the screen when the channel
    // begins or stops showing its fault, or its fault changes.
    void noteChannelFault(int slotIndex, const ParseResult &result);
    void chooseFraming();
    void feedCharts(ChannelSlot &slot, const Sample &sample);
    // Writes, at the counter value `now`, the pending log lines of the active slots
    // that fall due by `by`; the next round comes when the lines still pending fall due.
    void writeDueLogs(int64_t now, int64_t by);
    void noteLogDue(const ChannelSlot &slot, std::optional<double> due);
    // Writes every active slot's pending log lines (before the port closes or pauses).
    void writeAllLogs();
    void showCommMessage(const QString &text);
    void logError(ChannelSlot &slot, const QString &text);
    void tellLogNotices(ChannelSlot &slot);

    template <typename Value, typename Field>
    void changeSetting(Value value, Field field);

    std::array<ChannelSlot, SlotCount> channelSlots;
    std::array<int32_t, SlotCount> lineNumber{};

    std::atomic<CommType> m_commType{CommType::Serial};
    std::atomic<SerialProtocol> m_protocol{SerialProtocol::Rtu};
    // Null for a port that has no framing (Modbus TCP with ASCII frames).
    std::atomic<const Framing *> framing;
    std::atomic<EngineReport *> report;
    std::atomic<ValueSink *> valueSink{nullptr};
    std::atomic<const std::atomic<int> *> channelCount{nullptr};
    std::atomic<bool> m_combining{false};
    std::atomic<int> m_combineLimit{DefaultCombineLimit};
    const QChar decimalSeparator;

    PortStatistics exchangeStatistics;

    mutable QMutex settingsLock;
    SerialSettings serialSettings;
    QString socketHost;
    quint16 socketPort = 0;

    mutable QMutex controlLock;
    QWaitCondition controlChanged;
    Command pendingCommand = Command::None;
    uint64_t issuedCommands = 0;
    uint64_t completedCommands = 0;
    bool parked = true;
    bool held = false;
    bool scheduleChanged = false;
    std::atomic<bool> commandPending{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> socketCreated{false};
    std::atomic<int64_t> lastRoundCounter{0};
    std::atomic<bool> waiting{false};
    // Marks the worker as waiting for its lifetime; it comes round when it ends.
    struct WaitMark {
        explicit WaitMark(PortWorker &owner);
        ~WaitMark();
        PortWorker &worker;
    };

    // Worker-thread state.
    // When each slot's next poll is due (monotonic counter); meaningful once the
    // slot has been polled (lastPollCounter not 0).
    std::array<int64_t, SlotCount> nextDue{};
    // Where the walk over the slots starts again: the one after this.
    int lastPolledSlot = -1;
    // Slots read alone since a combined read of theirs was refused or answered
    // with something that did not fit it; cleared when the port opens.
    std::array<bool, SlotCount> readAlone{};
    // The request of a combined read; never active.
    ChannelSlot combinedRequest;
    // When the first of the log lines pending falls due (never: none pending).
    int64_t nextLogRound = std::numeric_limits<int64_t>::max();
    SerialTransport serialTransport;
    TcpTransport socketTransport;
    PortTransport *transport = nullptr;
    QString lastCommMessage;
    bool connectionLost = false;
    // The silence a serial line keeps between frames (0 on TCP), and when the line
    // last fell quiet: the end of the last answer, or of the wait for it.
    int64_t frameSilence = 0;
    int64_t lineQuietFrom = 0;
    // One Modbus TCP transaction id counter for the connection: no two requests that
    // may still be answered carry the same id, whichever slots sent them.
    uint16_t lastTransactionId = 0;
};
