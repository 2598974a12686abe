#pragma once

#include "ChannelSlot.h"

#include <QString>

// Data log of a channel: "<Directory>/<name>_<folder>/<name>_<file>.txt", three header
// lines (channel name, title, value-format index) and one "number;time;value" line per
// accepted value. Lines collect in the slot's pendingLog and reach the disk in batches,
// at most one write per 50 seconds of sample time unless flushNow is set.
// Every function here takes the slot's pendingLogLock itself.

// Current local date-time in days since 30 Dec 1899.
double localNowDays();
// The decimal separator of the system locale (the one value texts use).
QString systemDecimalPoint();
// Days as "00000.0000000000": five integer digits at least, ten decimals.
QString formatLogTime(double days, const QString &decimalPoint);
// Days rounded to the ten decimals the log time text keeps.
double roundToLogTime(double days);

// name inside directory, with the platform's separator.
QString logFilePath(const QString &directory, const QString &name);
QString dataLogFolderPath(const QString &directory, const QString &channelName, int folderNumber);
QString dataLogFilePath(const QString &directory, const QString &channelName, int folderNumber, int fileNumber);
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
