#pragma once

#include "acquisition/polling/EngineReport.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// Records what a worker reports, from any thread, for tests to look at.
class RecordingReport final : public EngineReport {
public:
    struct Point {
        QString title;
        ChannelPosition window;
        double x = 0;
        double y = 0;
        QString text;
    };

    void showChannelValue(const QString &channelName, const QString &valueText) override;
    void showCommMessage(const QString &text) override;
    void feedChartPoint(const QString &title, ChannelPosition window, const Sample &sample) override;
    void breakChartCurve(const QString &title, ChannelPosition window) override;
    void showChannelFault(const QString &channelName, ChannelPosition window, const QString &message) override;

    // "channel=value" per delivered value, oldest first.
    QStringList values() const;
    // The channel names of the delivered values, oldest first.
    QStringList valueChannels() const;
    QStringList messages() const;
    QList<Point> points() const;
    // For every curve break, the index in points() of the point it came before.
    QList<int> breaks() const;
    // "channel port:slot message" per fault told, oldest first (an empty message: answered again).
    QStringList faults() const;
    // Every call in the order made: "chart <title>", "value <channel>", "message <text>".
    QStringList events() const;
    int valueCount() const;
    void clear();

private:
    mutable QMutex lock;
    QStringList valueLines;
    QStringList channels;
    QStringList messageLines;
    QList<Point> pointList;
    QList<int> breakList;
    QStringList faultLines;
    QStringList eventLines;
};
