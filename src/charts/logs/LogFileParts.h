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
// file's bytes and holds the records of the lines that start in it; only a
// large data log has more than one, every other file is read by its first.
struct LogFilePart {
    qint64 begin = 0;
    qint64 end = std::numeric_limits<qint64>::max();
};

// What one part holds until the file is finished.
struct ReadLogPart {
    LoadedLog log;
    CurvePoints points;   // a data log's records, as read
    DataLogLines lines;   // the part's record lines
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
