#pragma once

#include "DataLog.h"
#include "ChannelSlot.h"

#include <QString>

// Error log of a channel: "<Directory>/<name>_error.txt", one line per failed answer.

QString errorLogFilePath(const ChannelSlot &slot);
// The line's time stamp, "dd/mm/yyyy hh:mm:ss.zzz", for a local date-time in days.
QString errorLogStamp(double days);

// Appends "<stamp> <commMessage>" to the slot's error log; commMessage is the text last
// shown in the status bar's message panel. Returns false when the file could not be
// opened (e.g. the directory does not exist); the line is then lost, as no one is told.
bool writeErrorLog(const ChannelSlot &slot, const QString &commMessage, double now = localNowDays());
