/*
 * Converts between day counts and date-times, reading both as UTC so that every day has 86,400
 * seconds.
 */
#include "charts/model/ChartTime.h"

#include <QTimeZone>

#include <cmath>

namespace ChartTime {

namespace {
const QDateTime &origin()
{
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    return origin;
}
} // namespace

QDateTime daysToDateTime(double days)
{
    // Rounded to the nearest millisecond; 1.25 gives 31 Dec 1899 06:00. The value must be finite,
    // which daysToText checks first.
    return origin().addMSecs(std::llround(days * SecondsPerDay * 1000.0));
}

double dateTimeToDays(const QDateTime &dateTime)
{
    // Keeps the clock reading and drops the zone without converting.
    const QDateTime asUtc(dateTime.date(), dateTime.time(), QTimeZone::utc());
    return double(origin().msecsTo(asUtc)) / (SecondsPerDay * 1000.0);
}

QString daysToText(double days)
{
    if (!std::isfinite(days))
        return QString();
    return daysToDateTime(days).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
}

} // namespace ChartTime
