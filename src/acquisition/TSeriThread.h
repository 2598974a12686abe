#pragma once

#include "TChannelSlot.h"
#include "TSerialSettings.h"
#include "TSerialTransport.h"
#include "TTcpTransport.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <cstdint>

class TEngineReport;

// The worker of one port: owns the port (serial line or TCP connection) and 247
// channel slots, and polls every active slot at its read interval. The GUI thread
// changes slots only while a slot is inactive or the worker is parked
// (ClosePort); ClosePort parks the worker between two polls, never inside one.
class TSeriThread : public QThread {
    Q_OBJECT

public:
    static constexpr int SlotCount = 247;
    static constexpr int64_t RxBufferSize = 4100;
    // The temporary worker of a register write; it uses slot 0 only.
    static constexpr int WritePortIndex = 253;
    static constexpr uint32_t ReconnectPauseMs = 5000;
    static constexpr uint32_t IdlePauseMs = 500;

    explicit TSeriThread(TEngineReport *report = nullptr, QObject *parent = nullptr);
    // Stops the worker and releases the port.
    ~TSeriThread() override;

    std::atomic<int> ErrorCount{0};
    std::atomic<int> PortOpen{0};
    std::atomic<int> Busy{0};
    std::atomic<int> CurrentSlot{-1};
    std::atomic<int> PortIndex{0};
    std::atomic<int> Protocol{0}; // 0 Modbus RTU, 1 Modbus ASCII
    std::atomic<int> CommType{0}; // 0 serial, 1 TCP with RTU/ASCII frames, 2 Modbus TCP
    std::atomic<int> RunningChannels{0};
    std::array<TChannelSlot, SlotCount> Slots;
    std::array<int32_t, SlotCount> LineNumber{};

    // Opens the port and releases the worker (the thread starts on the first
    // call). Does nothing when PortOpen is already set. True if the port is open.
    bool OpenPort();
    // Parks the worker between two polls and closes the port. True if the port
    // is closed afterwards.
    bool ClosePort();
    bool IsPortOpen() const;
    // The worker waits between polls with its port closed.
    bool IsParked() const;
    // Ends the worker for good and releases the port.
    void Stop();

    // Makes this an Ethernet node port; the address is given by SetSocketAddress.
    void CreateSocket();
    void SetSocketAddress(const QString &host, quint16 port);

    // The serial settings; a setter on an open port closes, stores and reopens.
    QString PortName() const;
    void SetPortName(const QString &name);
    uint32_t BaudRate() const;
    void SetBaudRate(uint32_t baudRate);
    uint8_t ByteSize() const;
    void SetByteSize(uint8_t byteSize);
    uint8_t Parity() const;
    void SetParity(uint8_t parity);
    uint8_t StopBits() const;
    void SetStopBits(uint8_t stopBits);

    // The live count of the port's channel names, which bounds the visiting order.
    void SetChannelCountSource(const std::atomic<int> *channelCount);
    void SetReport(TEngineReport *report);

protected:
    void run() override;

private:
    enum class Command { None, Open, Park, Stop };

    bool IssueCommand(Command command);
    bool ServiceCommands();
    bool OpenTransport();
    void CloseTransport();
    bool PauseUnlessCommanded(uint32_t ms);
    bool CommandWaiting() const;

    int NextSlotIndex(int index) const;
    void PollSlot(int slotIndex);
    bool SendRequest(TChannelSlot &slot);
    void PauseAndReconnect();
    int64_t BytesAvailable();
    bool HandleResponse(int slotIndex, double sampleTime, QByteArray &rx);
    void FeedCharts(const TChannelSlot &slot, double sampleTime, const QString &valueText);
    void ShowCommMessage(const QString &text);

    template <typename Value, typename Field>
    void ChangeSetting(Value value, Field field);

    std::atomic<TEngineReport *> report;
    std::atomic<const std::atomic<int> *> channelCount{nullptr};
    const QChar decimalSeparator;

    mutable QMutex settingsLock;
    TSerialSettings serialSettings;
    QString socketHost;
    quint16 socketPort = 0;

    mutable QMutex controlLock;
    QWaitCondition controlChanged;
    Command pendingCommand = Command::None;
    uint64_t issuedCommands = 0;
    uint64_t completedCommands = 0;
    bool parked = true;
    std::atomic<bool> commandPending{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> socketCreated{false};

    // Worker-thread state.
    TSerialTransport serialTransport;
    TTcpTransport socketTransport;
    TPortTransport *transport = nullptr;
    bool resumeAfterFailedOpen = false;
    QString lastCommMessage;
};
