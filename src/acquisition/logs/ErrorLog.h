#pragma once

#include "acquisition/polling/ChannelSlot.h"
#include "config/datalog/DataLogFormat.h"

#include <QString>

// Error log of a channel: "<Directory>/<name>_error.txt", one line per failed answer.

QString errorLogFilePath(const ChannelSlot &slot);
// The line's time stamp, "dd/mm/yyyy hh:mm:ss.zzz", for a local date-time in days.
QString errorLogStamp(double days);

// Most error-log text a channel keeps while its error log cannot be written.
constexpr qsizetype MaxPendingErrorLogChars = qsizetype(1024) * 1024;

// Appends "<stamp> <commMessage>" to the slot's error log; commMessage is the text last
// shown in the status bar's message panel. Returns false when the file could not be
// written (e.g. the directory does not exist): the line is then kept with the slot's
// other unwritten error lines (the oldest dropped past the bound) and written before the
// next line, or by flushPendingErrorLog, once the file can be written again. Takes the
// slot's pendingLogLock.
bool writeErrorLog(ChannelSlot &slot, const QString &commMessage, double now = localNowDays());
// Writes the kept error lines (at exit); false when they are still kept.
bool flushPendingErrorLog(ChannelSlot &slot);
// Like takeDataLogNotice, for the error log.
std::optional<QString> takeErrorLogNotice(ChannelSlot &slot);
