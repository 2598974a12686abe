#pragma once

#include "acquisition/polling/ChannelSlot.h"
#include "config/Sample.h"
#include "config/datalog/DataLogFormat.h"

#include <QString>

#include <optional>

// Writing a channel's data log (its names: DataLogNames.h, its lines: DataLogFormat.h).
// Lines collect in the slot's pendingLog and are appended to the file at least every
// LogWriteDelaySeconds of sample time: by the value that comes that long after the
// last write, or else by the port's worker (writeDueLog) between two polls. A new
// file that falls due or LogWriteChars of pending text go out with their line. Files
// and folders roll over at the slot's intervals: a line whose sample time lies past
// its file's interval starts the next file, whose interval begins a whole number of
// intervals after the first file's first line, so that every file holds the minutes
// it says; the lines before it go to the file they belong to first. Every file written is handed to the
// FileSyncer, which brings it to the disk. Every function here takes the slot's
// pendingLogLock itself.

constexpr double LogWriteDelaySeconds = 0.3;
constexpr qsizetype LogWriteChars = qsizetype(64) * 1024;

// The most a channel keeps pending while its log cannot be written (a full disk, a
// read-only folder): about 64 MiB of text. Past it the oldest lines are dropped,
// PendingLogDropChars at a time, and counted.
constexpr qsizetype MaxPendingLogChars = qsizetype(64) * 1024 * 1024;
constexpr qsizetype PendingLogDropChars = qsizetype(1024) * 1024;

// The file the slot appends to: number fileNumber - 1 in folder folderNumber.
QString dataLogFilePath(const ChannelSlot &slot);
// The file the slot starts next: number fileNumber.
QString nextDataLogFilePath(const ChannelSlot &slot);

// Logs one accepted value, its time (days) and its text. A sample time of 0 adds no line
// (the exit flush). lineNumber is the running number of the slot's next line; it is
// advanced here and reset to 1 when logging moves to a new folder. now is the clock the
// new folder's start time is taken from. Returns false when the pending
// lines could not be written this time; they are then kept for the next write.
bool appendLogSample(ChannelSlot &slot, int &lineNumber, const Sample &sample, double now = localNowDays(),
                     const QString &decimalPoint = systemDecimalPoint());

// When the slot's pending lines fall due, as a time of the slot's own sample clock;
// nullopt when none are pending.
std::optional<double> pendingLogDue(ChannelSlot &slot);
// Writes the pending lines if they fall due by dueBy (the worker between two polls,
// when no value came to write them, and before a poll for what falls due while it
// runs); sampleTime is the time of the write. Both are times of the slot's sample
// clock. Returns when the lines still pending fall due.
std::optional<double> writeDueLog(ChannelSlot &slot, double sampleTime, double dueBy);

// Writes what pendingLog holds now, adding no line (a channel being stopped). Returns
// false when the lines could not be written; they stay pending.
bool writePendingLog(ChannelSlot &slot);
// The same, with the slot's flushNow set first, for good: every later line is written
// at once (the exit sequence, after the slot's active was cleared).
bool flushPendingLog(ChannelSlot &slot);

// What the operator is to be told about the data log, once: that writing failed (the
// lines are kept and tried again at each write), or that it works again (with the
// number of lines dropped meanwhile). nullopt when nothing changed since last asked.
std::optional<QString> takeDataLogNotice(ChannelSlot &slot);
