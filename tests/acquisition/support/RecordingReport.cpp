#include "tests/acquisition/support/RecordingReport.h"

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

void RecordingReport::feedChartPoint(const QString &title, ChannelPosition window, const Sample &sample)
{
    QMutexLocker locker(&lock);
    pointList.append({title, window, sample.time, sample.value, sample.text});
    eventLines.append(QStringLiteral("chart ") + title);
}

void RecordingReport::breakChartCurve(const QString &, ChannelPosition)
{
    QMutexLocker locker(&lock);
    breakList.append(int(pointList.size()));
}

void RecordingReport::showChannelFault(const QString &channelName, ChannelPosition window, const QString &message)
{
    QMutexLocker locker(&lock);
    faultLines.append(QStringLiteral("%1 %2:%3 %4").arg(channelName).arg(window.port).arg(window.slot).arg(message));
}

QStringList RecordingReport::faults() const
{
    QMutexLocker locker(&lock);
    return faultLines;
}

QList<int> RecordingReport::breaks() const
{
    QMutexLocker locker(&lock);
    return breakList;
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
    breakList.clear();
    faultLines.clear();
    eventLines.clear();
}
