#pragma once

#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <cstdint>

// One live chart that shows a channel: the series title in the graph window of
// channel (PortIndex, SlotIndex).
struct TSeriesInfo {
    QString Title;
    int PortIndex = 0;
    int SlotIndex = 0;

    bool operator==(const TSeriesInfo &other) const = default;
};

using TSeriesInfoList = QList<TSeriesInfo>;

// One channel record of a port's worker. The GUI thread fills a slot only while
// Active is clear (or the worker is parked) and sets Active last.
// Chart colours are kept as colour values (0x00BBGGRR, the form the channel file uses).
struct TChannelSlot {
    uint8_t SlaveId = 0;
    uint8_t Function = 0;
    int32_t Offset = 0;
    int32_t TransactionId = 0;
    int32_t Quantity = 0;
    uint8_t IOType = 0;
    int32_t RequestCheck = 0;
    std::atomic<bool> Active{false};
    uint32_t ReadInterval = 0;
    uint32_t ResponseTime = 0;
    uint32_t TimeOut = 0;
    uint32_t NewFileInterval = 0;
    uint32_t NewFolderInterval = 0;
    int32_t FileNumber = 0;
    int32_t FolderNumber = 0;
    QString ComPort;
    int32_t CommType = 0;
    QString Directory;
    QString ChannelName;
    QString GroupName;
    QString FormatFloat;
    QString PendingLog;
    QMutex PendingLogLock; // taken by the worker's append and by the exit flush
    QString TitleName;
    uint32_t PointColor = 0;
    uint32_t BackgroundColor = 0;
    uint32_t GridColor = 0;
    uint32_t AxisColor = 0;
    double FolderStart = 0;
    double FileStart = 0;
    double LastFlush = 0;
    double StartTime = 0;
    std::atomic<bool> WriteDone{false};
    std::atomic<bool> FlushNow{false};
    int64_t CounterFrequency = 0;
    int64_t LastPollCounter = 0;
    int64_t NowCounter = 0;
    int64_t ElapsedMs = 0;
    int64_t StartCounter = 0;
    int32_t ResponseLength = 0;
    bool LogOnlyChanges = false;
    QString LastValue;

    // Published as a whole: readers take a copy of the pointer, writers replace it.
    TSeriesInfoList chartBindings() const;
    void setChartBindings(const TSeriesInfoList &bindings);

private:
    mutable QMutex bindingsLock;
    QSharedPointer<const TSeriesInfoList> bindings = QSharedPointer<const TSeriesInfoList>::create();
};
