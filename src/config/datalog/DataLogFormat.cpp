#include "config/datalog/DataLogFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

constexpr double MsPerDay = 86400.0 * 1000.0;

} // namespace

DataLogHeader DataLogHeader::fromLines(const QStringList &lines)
{
    return DataLogHeader{lines.value(0), lines.value(1), lines.value(2)};
}

QByteArray DataLogHeader::text() const
{
    QByteArray header;
    for (const QString &line : {channelName, title, decimalsIndexText})
        header += line.toLocal8Bit() + DataLogLineEnd;
    return header;
}

double localNowDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / MsPerDay;
}

QString systemDecimalPoint()
{
    return QLocale::system().decimalPoint();
}

QString formatLogTime(double days, const QString &decimalPoint)
{
    const QString digits = QString::number(std::fabs(days), 'f', 10);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = digits.left(point).rightJustified(5, QLatin1Char('0'));
    const bool negative = days < 0 && digits != QLatin1String("0.0000000000");
    return (negative ? QStringLiteral("-") : QString()) + whole + decimalPoint + digits.mid(point + 1);
}

double roundToLogTime(double days)
{
    // From 2^19 days on the steps of a double are wider than twice the rounding
    // could move a value: the nearest double to the rounded time is the time itself.
    constexpr double UnroundedFrom = 524288.0;
    constexpr double StepsPerDay = 1e10;
    if (!(std::fabs(days) < UnroundedFrom))
        return days;
    // Below that the product is less than 2^53, so its rounded value is a whole
    // number a double holds, and dividing by 10^10 gives the double nearest to it.
    const double scaled = days * StepsPerDay;
    const double error = std::fma(days, StepsPerDay, -scaled); // the exact product is scaled + error
    double steps = std::round(scaled);                          // halves away from zero
    const double rest = scaled - steps;                         // exact
    // The product's own rounding decides only where it ended on a half, or on a
    // whole number whose error is a half: everywhere else |rest + error| < 1/2.
    if (rest == -0.5 && error < 0)
        steps -= 1;
    else if (rest == 0.5 && error > 0)
        steps += 1;
    else if (rest == 0 && std::fabs(error) == 0.5 && (error > 0) == (scaled > 0))
        steps += error * 2;
    // A negative time that rounds to nothing keeps its sign, as "-0.0000000000" does;
    // a zero has none.
    return days == 0 ? 0.0 : std::copysign(steps / StepsPerDay, days);
}

QString dataLogLine(int lineNumber, double sampleTime, const QString &valueText, const QString &decimalPoint)
{
    return QString::number(lineNumber) + QLatin1Char(DataLogFieldSeparator) + formatLogTime(sampleTime, decimalPoint) +
           QLatin1Char(DataLogFieldSeparator) + valueText + QLatin1String(DataLogLineEnd);
}
