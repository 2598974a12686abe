#pragma once

#include "charts/model/ChartPoint.h"
#include "charts/model/CurvePoints.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// One point of a curve read from a log; a null point is a gap (a missing reading).
using LogPoint = ChartPoint;

// One curve read from a log, ready to be put on a chart.
struct LogSeries {
    QString title;
    // X values are date-times in days since 30 Dec 1899; otherwise the line index.
    bool xIsDateTime = false;
    // Kept as the chart keeps them, so the chart takes them over without a copy.
    CurvePoints points;
};

// Tells the two kinds of stored log apart and reads tab-separated logs.
//
// A data log file (what the channels write) is only recognised here
// (isDataLogStart); its records are read by the data log reader. A tab-separated log is lines of TAB-separated numbers,
// optionally led by a timestamp field (yyyy-mm-dd-hh:mm:ss) and optionally ended
// by one non-numeric field (a unit or comment). Its value columns become one
// curve each; 32767 and -32768 mark a missing reading and become gaps. Numbers
// always use "." as decimal separator, whatever the locale.
//
// Kestrova's own text export leads the log with a title row ("Time" and one
// title per value column) and writes "gap" for a gap and "-" for a column
// without a point at that time; in such a log 32767 and -32768 are values.
//
// Touches no widget and no global state, so it may run on any thread.
class LogFileReader {
public:
    enum class Kind { TabSeparated = 1, DataLog = 2 };

    // The result of buildSeries(): the curves in column order, or why the file
    // cannot be read (then no curve at all).
    struct Build {
        std::vector<LogSeries> series;
        QString error;
        bool ok() const { return error.isEmpty(); }
        QList<QStringView> fields; // of the line being read
    };

    // Classifies the lines of one file and keeps them (and, for a tab-separated
    // log, the facts of its first line) for buildSeries(). Never fails.
    Kind classify(const QStringList &lines);
    // Reads every line of the file classify() last took as a tab-separated log.
    // One line with too few fields, a value that is not a number or, in a
    // timestamped file, a first field that is not a timestamp fails the whole build;
    // so do more value columns than a chart takes from one file.
    Build buildSeries() const;
    // The same a line at a time, for a file read in pieces: the curves the first
    // line (classify) calls for, then every line of the file in order, lineIndex
    // from 0. readLine is false once the build failed (its series are then gone).
    Build startBuild() const;
    bool readLine(QStringView line, qsizetype lineIndex, Build &build) const;
    // The points of one line other than the title row, for a file read in parts
    // that do not know their first line's number: lineX is the X of its points
    // where the file has no timestamps. Why the line cannot be read (the points
    // of its first columns may then be added), or empty when it was read.
    QString addLine(QStringView line, double lineX, Build &build) const;
    // The error of a build that failed at lineIndex (from 0) for `why`.
    static QString lineError(qsizetype lineIndex, const QString &why);

    int lineCount() const { return int(lines.size()); }
    int fieldCount() const { return fields; }
    // Value columns of the file: the fields of the first line without the
    // timestamp and the unit column.
    int seriesCount() const;
    bool isTimestamped() const { return timestamped; }
    bool hasUnitColumn() const { return unitColumn; }
    // The log starts with a title row.
    bool hasTitleRow() const { return titleRow; }

    // Appends the non-empty fields of text: runs of separators count as one,
    // separators at either end are ignored.
    static void splitFields(QStringView text, QChar separator, QList<QStringView> &fields);
    // True, with the date-time in days, when text starts with a valid
    // year-month-day[-hour:minute:second] timestamp; a date alone is midnight.
    static bool parseTimestamp(QStringView text, double &time);
    // A value field: a decimal number with "." as decimal separator, optional sign and
    // exponent, and white space around it.
    static std::optional<double> parseNumber(QStringView text);

private:
    enum class CellKind { Value, Gap, NoPoint, NotANumber };
    CellKind readCell(QStringView field, double &value) const;

    QStringList lines;
    QStringList titles;
    bool titleRow = false;
    int fields = 0;
    bool timestamped = false;
    bool unitColumn = false;
};
