/*
 * Builds the JSON of a value or an error by joining strings, which fixes the order of the keys;
 * free text goes through Qt's JSON writer for its escapes, and both payloads share one conversion
 * from local days to UTC.
 */
#include "acquisition/publish/PublishMessage.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace {

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &text)
{
    // An array of one string is the shortest way to let Qt escape it.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString utcTimeText(double localDays)
{
    constexpr qint64 MsPerDay = 86400000;
    const qint64 totalMs = std::llround(localDays * MsPerDay);
    // Rounds down to the earlier day for negative times, so that msOfDay stays within 0 to
    // 86399999: -0.25 gives -21600000 ms, thus day -1 and 64800000 ms, 18:00 on 29 December 1899.
    const qint64 dayNumber = totalMs >= 0 ? totalMs / MsPerDay : -((-totalMs + MsPerDay - 1) / MsPerDay);
    const qint64 msOfDay = totalMs - dayNumber * MsPerDay;
    const QDateTime local(QDate(1899, 12, 30).addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(int(msOfDay)));
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QByteArray valuePayload(const Sample &sample)
{
    // JSON knows no NaN or infinity; written as such they would make the payload invalid.
    const QByteArray number = std::isfinite(sample.value)
        ? QByteArray::number(sample.value, 'g', QLocale::FloatingPointShortest)
        : QByteArrayLiteral("null");
    QByteArray payload = "{\"t\":\"" + utcTimeText(sample.time).toLatin1() + "\",\"v\":" + number
        + ",\"text\":" + jsonString(sample.text);
    // A channel without a unit publishes what it always did.
    if (!sample.unit.isEmpty())
        payload += ",\"unit\":" + jsonString(sample.unit);
    return payload + "}";
}

QByteArray errorPayload(double localDays, const QString &message)
{
    return "{\"t\":\"" + utcTimeText(localDays).toLatin1() + "\",\"text\":" + jsonString(message) + "}";
}
