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
    return QString::number(days, 'f', 10).toDouble();
}

QString dataLogLine(int lineNumber, double sampleTime, const QString &valueText, const QString &decimalPoint)
{
    return QString::number(lineNumber) + QLatin1Char(DataLogFieldSeparator) + formatLogTime(sampleTime, decimalPoint) +
           QLatin1Char(DataLogFieldSeparator) + valueText + QLatin1String(DataLogLineEnd);
}
