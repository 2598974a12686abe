#include "ErrorLog.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <cmath>

QString errorLogFilePath(const ChannelSlot &slot)
{
    return logFilePath(slot.directory, slot.channelName + QLatin1String("_error.txt"));
}

QString errorLogStamp(double days)
{
    constexpr qint64 MsPerDay = 86400000;
    const double wholeDays = std::floor(days);
    qint64 ms = std::llround((days - wholeDays) * MsPerDay);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(wholeDays));
    if (ms >= MsPerDay) {
        date = date.addDays(1);
        ms -= MsPerDay;
    }
    const QDateTime stamp(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
    return stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
}

bool writeErrorLog(const ChannelSlot &slot, const QString &commMessage, double now)
{
    QFile file(errorLogFilePath(slot));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = (errorLogStamp(now) + QLatin1Char(' ') + commMessage).toLocal8Bit() + "\r\n";
    return file.write(line) == line.size() && file.flush();
}
