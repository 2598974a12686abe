#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Reading data logs (DataLogFormat.h) back: telling one from other logs, the
// separator it was written with, and the samples of its data lines.

// The samples of a data log file: time (days) and value of every data line,
// with the value as it was written (unless the texts were not asked for). A
// value the writer could not give a number for ("NAN", "INF", "-INF") is a
// gap: its y is NaN.
struct DataLogPoints {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<QString> valueTexts;
    // Record lines that were left out, and the number of the first in the file (from 1; 0 for none).
    int damagedLines = 0;
    int firstDamagedLine = 0;

    enum class Texts { Kept, Dropped };

    int count() const { return int(x.size()); }
};

// How many lines after the header decide whether a file is a data log.
constexpr int DataLogDecidingRecords = 9;

// True when the first lines of a file are those of a data log: most of the
// lines that follow the header (of the first DataLogDecidingRecords, blank ones
// aside) hold a field separator, so one damaged or empty record does not make
// the file another kind. Files without a line after the header never are one.
bool isDataLogStart(const QStringList &firstLines);

// The decimal separator a data log was written with, from the time of the first
// record among its first lines that holds one ("45000.5000000000" or
// "45000,5000000000"); the system's when none shows one.
QChar dataLogDecimalPoint(const QStringList &firstLines);

// One record line "number;time;value" (without its line end) read with the
// decimal separator the log was written with: a finite time and a value, NaN for
// a reading the writer could not give a number for. Fields after the third are
// ignored. nullopt for a damaged line.
struct DataLogRecord {
    double time = 0;
    double value = 0;
    QByteArrayView valueText;
};
std::optional<DataLogRecord> parseDataLogRecord(QByteArrayView line, char decimalPoint);

// What a run of record lines held besides its records.
struct DataLogLines {
    int lines = 0;
    int damaged = 0;
    int firstDamaged = -1; // from 0 within the run; -1 for none
};

// Calls onRecord(const DataLogRecord &) for every record of `text`, lines of
// records only (no header), in order: LF or CR LF ends a line, a blank line is
// skipped, a damaged one counted.
template <typename OnRecord>
DataLogLines readDataLogRecords(QByteArrayView text, char decimalPoint, OnRecord onRecord)
{
    DataLogLines lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype stop = end < 0 ? text.size() : end;
        QByteArrayView line = text.sliced(start, stop - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty()) {
            if (const std::optional<DataLogRecord> record = parseDataLogRecord(line, decimalPoint))
                onRecord(*record);
            else if (lines.damaged++ == 0)
                lines.firstDamaged = lines.lines;
        }
        ++lines.lines;
        start = stop + 1;
    }
    return lines;
}

// Reads the "number;time;value" lines that follow the three header lines.
// Numbers use decimalPoint, the separator the log was written with. Fields
// after the third are ignored; a line without a finite time and value in its
// second and third field is left out and counted, a blank line is skipped;
// CR LF and LF both end a line. A file that cannot be read gives no points.
DataLogPoints readDataLogFile(const QString &path, QChar decimalPoint,
                              DataLogPoints::Texts texts = DataLogPoints::Texts::Kept);
DataLogPoints parseDataLog(QByteArrayView content, QChar decimalPoint,
                           DataLogPoints::Texts texts = DataLogPoints::Texts::Kept);
