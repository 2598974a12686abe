#pragma once

#include <QString>
#include <QStringList>

// The CR LF separated lines of a log file as the program wrote them (local
// 8-bit text); empty when the file is missing or empty.
QStringList logFileLines(const QString &path);
