#pragma once

#include "TEngineReport.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// Records what a worker reports, from any thread, for tests to look at.
class TRecordingReport final : public TEngineReport {
public:
    struct Point {
        QString Title;
        int PortIndex = 0;
        int SlotIndex = 0;
        double X = 0;
        double Y = 0;
        QString Label;
        uint32_t Colour = 0;
    };

    void ShowChannelValue(const QString &channelName, const QString &valueText) override;
    void ShowCommMessage(const QString &text) override;
    void FeedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y, const QString &label,
                        uint32_t colour) override;

    // "channel=value" per delivered value, oldest first.
    QStringList values() const;
    // The channel names of the delivered values, oldest first.
    QStringList valueChannels() const;
    QStringList messages() const;
    QList<Point> points() const;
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
    QStringList eventLines;
};
