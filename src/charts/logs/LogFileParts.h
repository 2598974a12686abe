#pragma once

#include "charts/logs/LogFileLoad.h"
#include "charts/model/CurvePoints.h"
#include "config/datalog/DataLogReader.h"

#include <QByteArrayView>
#include <QString>

#include <limits>
#include <vector>

// A log file read in parts that may be read at the same time, then joined in
// order into what one read of the whole file gives. A part is a range of the
// file's bytes and holds the records of the lines that start in it (after a LF);
// a large data log or tab-separated log has more than one, every other file is
// read by its first.
struct LogFilePart {
    qint64 begin = 0;
    qint64 end = std::numeric_limits<qint64>::max();
};

// The lines of a tab-separated log's part, counted from the part's first line.
struct TabSeparatedLines {
    qsizetype count = 0;
    qsizetype failed = -1; // the first that cannot be read, -1 for none
    QString why;           // why it cannot be read
};

// What one part holds until the file is finished.
struct ReadLogPart {
    LoadedLog log;
    CurvePoints points;   // a data log's records, as read
    DataLogLines lines;   // the part's record lines
    TabSeparatedLines tabLines; // a tab-separated log's lines; its points are in log.series
    QString firstRecord;  // a data log's first record line, named when none can be read
    qint64 recordBytes = 0;
    qint64 fileBytes = 0; // of the records of the whole file, as its size was when read
    bool finished = false; // log is the finished file (finishedLog)
};

// The parts of a file of `size` bytes, of about partBytes each; a file below
// twice that is one part. The last part goes on to the end, however far the
// file has grown since.
std::vector<LogFilePart> logFileParts(qint64 size, qint64 partBytes);

ReadLogPart readLogPart(const QString &path, const LogFilePart &part);
// The in-memory form of a whole file.
ReadLogPart readLogContent(const QString &path, QByteArrayView content);
// Adds the next part of the same file.
void joinLogPart(ReadLogPart &file, ReadLogPart &&next);
// The file, once every part has been joined.
LoadedLog finishedLog(ReadLogPart &&file);
