#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "config/Sample.h"

#include <QString>

// What a channel of a port whose connection is lost shows instead of a value,
// and the word of the status text after "<port> : ".
inline const QString NoConnectionText = QStringLiteral("NO CONNECTION");
// How many failed answers in a row make a channel show its fault instead of its
// last value: as many read intervals as a live curve bridges.
inline constexpr int FailedAnswersInSight = 3;

// How the engine reports to the screen. Workers call these from their own
// threads; the implementation carries each call over to the GUI thread and
// applies the calls there in the order they were made.
class EngineReport {
public:
    virtual ~EngineReport() = default;

    // Sets the "Value" cell of the channel's row.
    virtual void showChannelValue(const QString &channelName, const QString &valueText) = 0;
    // Shows a message in the status bar's message panel (empty text clears it).
    virtual void showCommMessage(const QString &text) = 0;
    // The port's connection was lost or is back, told once per change; `message` is
    // the status text ("<port> : NO CONNECTION", "<port> : CONNECTION RESTORED").
    // A report that shows the port's channels marks them cut off until it is back.
    virtual void showPortConnection(const QString & /*portName*/, bool /*connected*/, const QString &message)
    {
        showCommMessage(message);
    }
    // Adds the sample as one point to the series titled `title` (a channel's name)
    // in the graph window of the channel at `window`, creating the series in that
    // channel's curve colour if it has none.
    virtual void feedChartPoint(const QString &title, ChannelPosition window, const Sample &sample) = 0;
    // The channel had no answer for a while: the series titled `title` in that
    // graph window ends at its last point, and the next point starts a new stretch.
    virtual void breakChartCurve(const QString & /*title*/, ChannelPosition /*window*/) {}
    // The channel's last answers all failed (FailedAnswersInSight in a row): `message`
    // is the latest one's text ("TIMEOUT ERROR"), for the channel's row and its graph
    // window at `window`; told again with an empty message at its next good answer.
    virtual void showChannelFault(const QString & /*channelName*/, ChannelPosition /*window*/,
                                  const QString & /*message*/)
    {
    }
};
