#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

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

// Reads the "number;time;value" lines that follow the three header lines.
// Numbers use decimalPoint, the separator the log was written with. Fields
// after the third are ignored; a line without a finite time and value in its
// second and third field is left out and counted, a blank line is skipped;
// CR LF and LF both end a line. A file that cannot be read gives no points.
DataLogPoints readDataLogFile(const QString &path, QChar decimalPoint,
                              DataLogPoints::Texts texts = DataLogPoints::Texts::Kept);
DataLogPoints parseDataLog(QByteArrayView content, QChar decimalPoint,
                           DataLogPoints::Texts texts = DataLogPoints::Texts::Kept);
