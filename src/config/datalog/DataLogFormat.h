#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a channel's data log: three header lines (channel name, title, value-format
// index), then one "number;time;value" line per accepted value, every line ended by CR LF.
// Times count days since 30 Dec 1899 and are written as "00000.0000000000" with the
// system's decimal separator, the one the value texts use as well.

constexpr char DataLogFieldSeparator = ';';
constexpr const char *DataLogLineEnd = "\r\n";

// The lines that open a data log file, as written.
struct DataLogHeader {
    static constexpr int LineCount = 3;

    QString channelName;
    QString title;         // the caption of the value axis
    QString decimalsIndexText; // the value-format index as decimal text

    // The first LineCount of lines; missing ones are empty.
    static DataLogHeader fromLines(const QStringList &lines);
    // The three lines in the system's 8-bit encoding, each with its line end.
    QByteArray text() const;
};

// Current local date-time in days since 30 Dec 1899.
double localNowDays();
// The decimal separator of the system locale (the one value texts use).
QString systemDecimalPoint();
// Days as "00000.0000000000": five integer digits at least, ten decimals.
QString formatLogTime(double days, const QString &decimalPoint);
// Days rounded to the ten decimals the log time text keeps: the double nearest to
// the time as that text writes it (halves away from zero).
double roundToLogTime(double days);

// One data line with its line end. Composed whole: a long value text is never cut
// to fit a fixed line buffer.
QString dataLogLine(int lineNumber, double sampleTime, const QString &valueText, const QString &decimalPoint);
