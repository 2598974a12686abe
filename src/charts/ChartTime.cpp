#include "ChartTime.h"

#include <QTimeZone>

#include <cmath>

namespace ChartTime {

namespace {
const QDateTime &Origin()
{
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    return origin;
}
} // namespace

QDateTime DaysToDateTime(double days)
{
    return Origin().addMSecs(std::llround(days * kSecondsPerDay * 1000.0));
}

double DateTimeToDays(const QDateTime &dateTime)
{
    const QDateTime asUtc(dateTime.date(), dateTime.time(), QTimeZone::utc());
    return double(Origin().msecsTo(asUtc)) / (kSecondsPerDay * 1000.0);
}

QString DaysToText(double days)
{
    if (!std::isfinite(days))
        return QString();
    return DaysToDateTime(days).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
}

} // namespace ChartTime
