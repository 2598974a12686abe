#include "RecordingReport.h"

#include <QMutexLocker>

void RecordingReport::showChannelValue(const QString &channelName, const QString &valueText)
{
    QMutexLocker locker(&lock);
    valueLines.append(channelName + QLatin1Char('=') + valueText);
    channels.append(channelName);
    eventLines.append(QStringLiteral("value ") + channelName);
}

void RecordingReport::showCommMessage(const QString &text)
{
    QMutexLocker locker(&lock);
    messageLines.append(text);
    eventLines.append(QStringLiteral("message ") + text);
}

void RecordingReport::feedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y,
                                      const QString &label, uint32_t colour)
{
    QMutexLocker locker(&lock);
    pointList.append({title, portIndex, slotIndex, x, y, label, colour});
    eventLines.append(QStringLiteral("chart ") + title);
}

QStringList RecordingReport::values() const
{
    QMutexLocker locker(&lock);
    return valueLines;
}

QStringList RecordingReport::valueChannels() const
{
    QMutexLocker locker(&lock);
    return channels;
}

QStringList RecordingReport::messages() const
{
    QMutexLocker locker(&lock);
    return messageLines;
}

QList<RecordingReport::Point> RecordingReport::points() const
{
    QMutexLocker locker(&lock);
    return pointList;
}

QStringList RecordingReport::events() const
{
    QMutexLocker locker(&lock);
    return eventLines;
}

int RecordingReport::valueCount() const
{
    QMutexLocker locker(&lock);
    return valueLines.size();
}

void RecordingReport::clear()
{
    QMutexLocker locker(&lock);
    valueLines.clear();
    channels.clear();
    messageLines.clear();
    pointList.clear();
    eventLines.clear();
}
