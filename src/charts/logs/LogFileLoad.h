#pragma once

#include "charts/logs/LogFileReader.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// One stored log file as read from the disk, ready to be put on a chart.
struct LoadedLog {
    QString path;
    // Why the file cannot be shown; empty when it can.
    QString error;
    // The file itself could not be read (as opposed to content that is not a log).
    bool unreadable = false;
    LogFileReader::Kind kind = LogFileReader::Kind::TabSeparated;
    // A tab-separated log: one untitled curve per value column. A data log
    // file: one curve titled with the channel name (header line 1), already
    // broken where the log went without a reading for too long.
    std::vector<LogSeries> series;
    // A data log file only: header line 2, the caption of the value axis, and
    // line 3, the number of decimals of its values.
    QString caption;
    int decimals = 0;
    // A data log file only: record lines that were left out (cut short, run
    // together, damaged), and the number of the first in the file (from 1).
    int damagedLines = 0;
    int firstDamagedLine = 0;
    // A data log file only: the longest step its curve bridges (CurveBreaks),
    // which also decides whether it breaks from the points before it.
    double longestBridge = 0;
    // Points the files still to be read after this one are expected to add to
    // its curve (from their sizes), so a run is given room once.
    qint64 pointsAhead = 0;

    bool ok() const { return error.isEmpty(); }
};

// The lines of a text: CR LF, LF and CR all end a line; a line end at the
// very end adds no empty line. At most maxLines lines when maxLines >= 0.
QStringList textLines(const QString &text, int maxLines = -1);
// Hands the lines of text on as textLines() splits them, until onLine is false.
void forEachTextLine(QStringView text, const std::function<bool(QStringView)> &onLine);

// Reads and classifies one log file. Data log records are read with the
// decimal separator the file was written with, in pieces straight into the
// curve; a record that is not a number, a time and a value (a line cut short
// by a power failure) is left out and counted.
LoadedLog loadLogFile(const QString &path);
LoadedLog loadLogContent(const QString &path, QByteArrayView content);

// A file with something in it that gave no curve at all: no line of it is a log
// line (a file a power failure left filled with zero bytes, text of another kind).
// A data log without records (its header alone) and the writer's empty
// placeholder file are no news.
bool holdsNoLogLine(const LoadedLog &log);

// "2 damaged lines of Flow_3.txt were left out; the first is line 17.", or
// empty when the log had none.
QString damagedLinesNote(const LoadedLog &log);
