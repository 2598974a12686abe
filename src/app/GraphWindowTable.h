#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "channels/ChartColours.h"

#include <QHash>
#include <QPointer>

#include <vector>

class GraphWindow;

// The graph window of every channel, by the channel's position, and the colours
// the channel is charted in. A window entry is empty until a window is made for
// that channel, and becomes empty again by itself when that window is destroyed.
class GraphWindowTable {
public:
    static constexpr int PortCount = 254;
    static constexpr int SlotCount = 247;

    GraphWindowTable();

    // The window at the position; nullptr when empty or out of range.
    GraphWindow *at(ChannelPosition position) const;
    // Stores the window; false when the position is out of range.
    bool set(ChannelPosition position, GraphWindow *window);

    // The channel's colours; all 0 (black) when none were set.
    ChartColours colours(ChannelPosition position) const { return m_colours.value(position); }
    void setColours(ChannelPosition position, const ChartColours &colours);
    void forgetColours(ChannelPosition position) { m_colours.remove(position); }

    static bool inRange(ChannelPosition position);

private:
    std::vector<QPointer<GraphWindow>> windows;
    QHash<ChannelPosition, ChartColours> m_colours;
};
