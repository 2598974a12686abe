#pragma once

#include "acquisition/polling/ChannelSlot.h"
#include "config/datalog/DataLogFormat.h"

#include <QString>

#include <optional>

// Writing a channel's data log (its names: DataLogNames.h, its lines: DataLogFormat.h).
// Lines collect in the slot's pendingLog and reach the disk in batches, at most one
// write per 50 seconds of sample time unless flushNow is set; files and folders roll
// over at the slot's intervals. Every function here takes the slot's pendingLogLock itself.

// The most a channel keeps pending while its log cannot be written (a full disk, a
// read-only folder): about 64 MiB of text. Past it the oldest lines are dropped,
// PendingLogDropChars at a time, and counted.
constexpr qsizetype MaxPendingLogChars = qsizetype(64) * 1024 * 1024;
constexpr qsizetype PendingLogDropChars = qsizetype(1024) * 1024;

// The file the slot appends to: number fileNumber - 1 in folder folderNumber.
QString dataLogFilePath(const ChannelSlot &slot);
// The file the slot starts next: number fileNumber.
QString nextDataLogFilePath(const ChannelSlot &slot);

// Logs one accepted value taken at sampleTime (days). A sample time of 0 adds no line
// (the exit flush). lineNumber is the running number of the slot's next line; it is
// advanced here and reset to 1 when logging moves to a new folder. now is the clock the
// new file, folder and flush times are taken from. Returns false when the pending
// lines could not be written this time; they are then kept for the next write.
bool appendLogSample(ChannelSlot &slot, int &lineNumber, double sampleTime, const QString &valueText,
                    double now = localNowDays(), const QString &decimalPoint = systemDecimalPoint());

// Sets the slot's flushNow and writes what pendingLog holds now, adding no line
// (the exit sequence, after the slot's active was cleared). Returns false when the lines
// could not be written; they stay pending.
bool flushPendingLog(ChannelSlot &slot, double now = localNowDays());

// What the operator is to be told about the data log, once: that writing failed (the
// lines are kept and tried again at each write), or that it works again (with the
// number of lines dropped meanwhile). nullopt when nothing changed since last asked.
std::optional<QString> takeDataLogNotice(ChannelSlot &slot);
