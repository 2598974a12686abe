#pragma once

#include "DataLog.h"
#include "TChannelSlot.h"

#include <QString>

// Error log of a channel: "<Directory>/<name>_error.txt", one line per failed answer.

QString ErrorLogFilePath(const TChannelSlot &slot);
// The line's time stamp, "dd/mm/yyyy hh:mm:ss.zzz", for a local date-time in days.
QString ErrorLogStamp(double days);

// Appends "<stamp> <commMessage>" to the slot's error log; commMessage is the text last
// shown in the status bar's message panel. Returns false when the file could not be
// opened (e.g. the directory does not exist); the line is then lost, as no one is told.
bool WriteErrorLog(const TChannelSlot &slot, const QString &commMessage, double now = LocalNowDays());
