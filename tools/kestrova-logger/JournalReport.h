#pragma once

#include "acquisition/polling/EngineReport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

// What the desktop program shows in its status bar, as journal lines: each
// communication message (a slave's refusal, a broken answer, a log that cannot
// be written) as a warning, once; the same text again only after RepeatPauseMs,
// then with how often it came meanwhile, so a silent slave polled ten times a
// second does not flood the journal. Values and chart points are not shown.
class JournalReport : public EngineReport {
public:
    static constexpr qint64 RepeatPauseMs = 60000;

    JournalReport();

    void showChannelValue(const QString &channelName, const QString &valueText) override;
    void showCommMessage(const QString &text) override;
    void feedChartPoint(const QString &title, ChannelPosition window, const Sample &sample) override;
    // A lost connection is an error, one back is good news; each is told once per change.
    void showPortConnection(const QString &portName, bool connected, const QString &message) override;

private:
    struct Shown {
        qint64 atMs = 0;
        int repeats = 0;
    };
    QMutex lock;
    QElapsedTimer clock;
    QHash<QString, Shown> shown;
};
