#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "channels/ChartColours.h"

#include <QString>

struct ChannelSettings;
class GraphWindow;

// What starting, stopping and removing channels needs of the main window: the
// channel list, the groups tree, the graph windows and the colours they draw
// each channel in. The main window provides it; tests provide their own.
class ChannelViews {
public:
    virtual ~ChannelViews() = default;

    virtual void addChannelRow(const ChannelSettings &settings) = 0;
    // The row of a channel whose settings were edited shows them.
    virtual void updateChannelRow(const ChannelSettings &settings) = 0;
    virtual void removeChannelRows(const QString &channelName) = 0;

    // Returns the id of the new channel node of the groups tree.
    virtual int addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName) = 0;
    virtual void removeChannelNode(int nodeId) = 0;
    virtual void expandTree() = 0;

    // Makes the channel's graph window (hidden, docked) and records it at its
    // position; nullptr when it cannot be made.
    virtual GraphWindow *createChannelGraphWindow(const QString &channelName, ChannelPosition position) = 0;
    virtual GraphWindow *graphWindow(ChannelPosition position) const = 0;
    // Makes the channel's graph window visible, on top of the others.
    virtual void showGraphWindow(ChannelPosition position) = 0;
    // Destroys the window without saving its zoom; its table entry and the
    // channel's colours become empty.
    virtual void destroyGraphWindow(ChannelPosition position) = 0;

    // The colours of the channel at the position; a curve of that channel that a
    // chart point brings into any window takes its point colour.
    virtual void setChartColours(ChannelPosition position, const ChartColours &colours) = 0;
    virtual ChartColours chartColours(ChannelPosition position) const = 0;

    // The title chart stands still from the first channel the operator starts.
    virtual void stopTitleAnimation() = 0;
};
