#include "TRecordingReport.h"

#include <QMutexLocker>

void TRecordingReport::ShowChannelValue(const QString &channelName, const QString &valueText)
{
    QMutexLocker locker(&lock);
    valueLines.append(channelName + QLatin1Char('=') + valueText);
    channels.append(channelName);
    eventLines.append(QStringLiteral("value ") + channelName);
}

void TRecordingReport::ShowCommMessage(const QString &text)
{
    QMutexLocker locker(&lock);
    messageLines.append(text);
    eventLines.append(QStringLiteral("message ") + text);
}

void TRecordingReport::FeedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y,
                                      const QString &label, uint32_t colour)
{
    QMutexLocker locker(&lock);
    pointList.append({title, portIndex, slotIndex, x, y, label, colour});
    eventLines.append(QStringLiteral("chart ") + title);
}

QStringList TRecordingReport::values() const
{
    QMutexLocker locker(&lock);
    return valueLines;
}

QStringList TRecordingReport::valueChannels() const
{
    QMutexLocker locker(&lock);
    return channels;
}

QStringList TRecordingReport::messages() const
{
    QMutexLocker locker(&lock);
    return messageLines;
}

QList<TRecordingReport::Point> TRecordingReport::points() const
{
    QMutexLocker locker(&lock);
    return pointList;
}

QStringList TRecordingReport::events() const
{
    QMutexLocker locker(&lock);
    return eventLines;
}

int TRecordingReport::valueCount() const
{
    QMutexLocker locker(&lock);
    return valueLines.size();
}

void TRecordingReport::clear()
{
    QMutexLocker locker(&lock);
    valueLines.clear();
    channels.clear();
    messageLines.clear();
    pointList.clear();
    eventLines.clear();
}
