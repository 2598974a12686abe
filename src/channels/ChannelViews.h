#pragma once

#include <QString>

struct ChannelSettings;
class GraphWindow;

// What starting, stopping and removing channels needs of the main window: the
// channel list, the groups tree and the graph windows. The main window
// provides it; tests provide their own.
class ChannelViews {
public:
    virtual ~ChannelViews() = default;

    virtual void addChannelRow(const ChannelSettings &settings) = 0;
    // The row of a channel whose settings were edited shows them.
    virtual void updateChannelRow(const ChannelSettings &settings) = 0;
    virtual void removeChannelRows(const QString &channelName) = 0;

    // Returns the id of the new channel node of the groups tree.
    virtual int addChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName) = 0;
    virtual void removeChannelNode(int nodeId) = 0;
    virtual void expandTree() = 0;

    // Makes the channel's graph window (hidden, docked) and records it at
    // (portIndex, slotIndex); nullptr when it cannot be made.
    virtual GraphWindow *createChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) = 0;
    virtual GraphWindow *graphWindow(int portIndex, int slotIndex) const = 0;
    // Makes the channel's graph window visible, on top of the others.
    virtual void showGraphWindow(int portIndex, int slotIndex) = 0;
    // Destroys the window without saving its zoom; its table entry becomes empty.
    virtual void destroyGraphWindow(int portIndex, int slotIndex) = 0;

    // The title chart stands still from the first channel the operator starts.
    virtual void stopTitleAnimation() = 0;
};
