#pragma once

#include <QString>

struct ChannelSettings;
class TGraphForm;

// What starting, stopping and removing channels needs of the main window: the
// channel list, the groups tree and the graph windows. The main window
// provides it; tests provide their own.
class TChannelViews {
public:
    virtual ~TChannelViews() = default;

    virtual void AddChannelRow(const ChannelSettings &settings) = 0;
    virtual void RemoveChannelRows(const QString &channelName) = 0;

    // Returns the id of the new channel node of the groups tree.
    virtual int AddChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName) = 0;
    virtual void RemoveChannelNode(int nodeId) = 0;
    virtual void ExpandTree() = 0;

    // Makes the channel's graph window (hidden, docked) and records it at
    // (portIndex, slotIndex); nullptr when it cannot be made.
    virtual TGraphForm *CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) = 0;
    virtual TGraphForm *GraphWindow(int portIndex, int slotIndex) const = 0;
    // Destroys the window without saving its zoom; its table entry becomes empty.
    virtual void DestroyGraphWindow(int portIndex, int slotIndex) = 0;

    // The title chart stands still from the first channel the operator starts.
    virtual void StopTitleAnimation() = 0;
};
