#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "acquisition/polling/SlotActiveFlag.h"
#include "config/ProtocolWords.h"
#include "config/ValueScaling.h"

#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <cstdint>

// One live chart that shows a channel: the series title in the graph window of
// the channel at `window`.
struct ChartBinding {
    QString title;
    ChannelPosition window;

    bool operator==(const ChartBinding &other) const = default;
};

using ChartBindingList = QList<ChartBinding>;

// How writing a channel's data log goes; guarded by the slot's pendingLogLock.
struct LogWriteState {
    bool failing = false;
    bool noticeDue = false;  // the operator has not been told of the last change yet
    qint64 droppedLines = 0; // pending lines dropped past the bound while failing
    QString problem;         // the file and the reason of the last failure
    // The data log's next file holds the lines logged while no file of the folder
    // took them; the new file continues it once it falls due.
    bool nextFileBegun = false;
    // A line of the next file interval is pending: the next write starts the next file.
    bool newFileDue = false;
};

// One channel record of a port's worker. The GUI thread fills a slot only while
// active is clear (or the worker is parked) and sets active last.
struct ChannelSlot {
    uint8_t slaveId = 0;
    ModbusFunction function = ModbusFunction::ReadCoils;
    int32_t offset = 0;
    int32_t transactionId = 0;
    int32_t quantity = 0; // registers or coils read; the value of a single write; registers of a multiple write
    QList<uint16_t> writeRegisters; // what a multiple-register write writes, in the order sent
    ValueType ioType = ValueType::S16;
    bool byteSwap = false; // the two bytes of each register change places before decoding
    int32_t requestCheck = 0;
    SlotActiveFlag active;
    uint64_t readInterval = 0;
    uint32_t responseTime = 0;
    uint32_t timeOut = 0;
    uint32_t newFileInterval = 0;
    uint32_t newFolderInterval = 0;
    int32_t fileNumber = 0;
    int32_t folderNumber = 0;
    QString comPort;
    CommType commType = CommType::Serial;
    QString directory;
    QString channelName;
    QString groupName;
    int decimalsIndex = 0; // the value-format index: the decimals of the value text
    ValueScaling scaling;  // from the decoded number to the value shown, and its unit
    QString pendingLog;
    QMutex pendingLogLock; // taken by the worker's append and writes, and by the flush of a stop or the exit
    LogWriteState logWrite;
    QByteArray pendingErrorLog; // error lines not written yet (error log unwritable)
    LogWriteState errorLogWrite;
    QString titleName;
    double folderStart = 0;
    double fileStart = 0;
    double lastFlush = 0;
    double startTime = 0;
    std::atomic<bool> writeDone{false};
    std::atomic<bool> flushNow{false};
    int64_t lastPollCounter = 0;
    int64_t startCounter = 0;
    int32_t responseLength = 0;
    bool logOnlyChanges = false;
    QString lastValue;
    // The worker's own: the sample time of the last good answer (0 before the
    // first one of this run), and whether the curves break before the next point.
    double lastAnswerTime = 0;
    bool curveBreakPending = false;
    // The worker's own: failed answers since the last good one, and the fault the
    // screen was last told of (empty: none).
    int failedInARow = 0;
    QString shownFault;

    // Published as a whole: readers take a copy of the pointer, writers replace it.
    ChartBindingList chartBindings() const;
    void setChartBindings(const ChartBindingList &bindings);

private:
    mutable QMutex bindingsLock;
    QSharedPointer<const ChartBindingList> bindings = QSharedPointer<const ChartBindingList>::create();
};
