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

QString replaceWildcards(QString text, bool levelSeparatorToo)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('+') || c == QLatin1Char('#') || (levelSeparatorToo && c == QLatin1Char('/')))
            c = QLatin1Char('_');
    }
    return text;
}

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &text)
{
    // An array of one string is the shortest way to let Qt escape it.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString topicLevel(const QString &name)
{
    return replaceWildcards(name, true);
}

QString topicPrefix(const QString &prefix)
{
    QString cleaned = replaceWildcards(prefix, false);
    while (cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    while (cleaned.startsWith(QLatin1Char('/')))
        cleaned.remove(0, 1);
    return cleaned;
}

QByteArray valueTopic(const QString &prefix, const QString &groupName, const QString &channelName)
{
    return (topicPrefix(prefix) + QLatin1Char('/') + topicLevel(groupName) + QLatin1Char('/') + topicLevel(channelName))
        .toUtf8();
}

QByteArray errorTopic(const QString &prefix, const QString &groupName, const QString &channelName)
{
    return valueTopic(prefix, groupName, channelName) + "/error";
}

QByteArray statusTopic(const QString &prefix)
{
    return (topicPrefix(prefix) + QStringLiteral("/status")).toUtf8();
}

QString utcTimeText(double localDays)
{
    constexpr qint64 MsPerDay = 86400000;
    const qint64 totalMs = std::llround(localDays * MsPerDay);
    const qint64 dayNumber = totalMs >= 0 ? totalMs / MsPerDay : -((-totalMs + MsPerDay - 1) / MsPerDay);
    const qint64 msOfDay = totalMs - dayNumber * MsPerDay;
    const QDateTime local(QDate(1899, 12, 30).addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(int(msOfDay)));
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QByteArray valuePayload(double localDays, const QString &valueText, QChar decimalSeparator)
{
    QString numberText = valueText.trimmed();
    numberText.replace(decimalSeparator, QLatin1Char('.'));
    bool isNumber = false;
    const double value = QLocale::c().toDouble(numberText, &isNumber);
    const QByteArray number = isNumber && std::isfinite(value)
        ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest)
        : QByteArrayLiteral("null");
    return "{\"t\":\"" + utcTimeText(localDays).toLatin1() + "\",\"v\":" + number + ",\"text\":" + jsonString(valueText)
        + "}";
}

QByteArray errorPayload(double localDays, const QString &message)
{
    return "{\"t\":\"" + utcTimeText(localDays).toLatin1() + "\",\"text\":" + jsonString(message) + "}";
}
