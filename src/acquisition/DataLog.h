#pragma once

#include "TChannelSlot.h"

#include <QString>

// Data log of a channel: "<Directory>/<name>_<folder>/<name>_<file>.txt", three header
// lines (channel name, title, value-format index) and one "number;time;value" line per
// accepted value. Lines collect in the slot's PendingLog and reach the disk in batches,
// at most one write per 50 seconds of sample time unless FlushNow is set.
// Every function here takes the slot's PendingLogLock itself.

// Current local date-time in days since 30 Dec 1899.
double LocalNowDays();
// The decimal separator of the system locale (the one value texts use).
QString SystemDecimalPoint();
// Days as "00000.0000000000": five integer digits at least, ten decimals.
QString FormatLogTime(double days, const QString &decimalPoint);
// Days rounded to the ten decimals the log time text keeps.
double RoundToLogTime(double days);

// name inside directory, with the platform's separator.
QString LogFilePath(const QString &directory, const QString &name);
QString DataLogFolderPath(const QString &directory, const QString &channelName, int folderNumber);
QString DataLogFilePath(const QString &directory, const QString &channelName, int folderNumber, int fileNumber);
// The file the slot appends to: number FileNumber - 1 in folder FolderNumber.
QString DataLogFilePath(const TChannelSlot &slot);
// The file the slot starts next: number FileNumber.
QString NextDataLogFilePath(const TChannelSlot &slot);

// Logs one accepted value taken at sampleTime (days). A sample time of 0 adds no line
// (the exit flush). lineNumber is the running number of the slot's next line; it is
// advanced here and reset to 1 when logging moves to a new folder. now is the clock the
// new file, folder and flush times are taken from. Returns false when the pending
// lines could not be written this time; they are then kept for the next write.
bool WriteLogSample(TChannelSlot &slot, int &lineNumber, double sampleTime, const QString &valueText,
                    double now = LocalNowDays(), const QString &decimalPoint = SystemDecimalPoint());

// Sets the slot's FlushNow and writes what PendingLog holds now, adding no line
// (the exit sequence, after the slot's Active was cleared). Returns false when the lines
// could not be written; they stay pending.
bool FlushPendingLog(TChannelSlot &slot, double now = LocalNowDays());
