#pragma once

#include "TChannelViews.h"

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>

// The main window's views for channel tests: real graph windows in a stack,
// the channel list and tree as plain records.
class TFakeChannelViews final : public TChannelViews {
public:
    struct Node {
        int SlotIndex = 0;
        int PortIndex = 0;
        QString GroupName;
        QString ChannelName;
    };

    void AddChannelRow(const ChannelSettings &settings) override;
    void RemoveChannelRows(const QString &channelName) override;
    int AddChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName) override;
    void RemoveChannelNode(int nodeId) override;
    void ExpandTree() override { TreeExpanded = true; }
    TGraphForm *CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) override;
    TGraphForm *GraphWindow(int portIndex, int slotIndex) const override;
    void DestroyGraphWindow(int portIndex, int slotIndex) override;
    void StopTitleAnimation() override { TitleAnimationStopped = true; }

    QStringList Rows;
    QHash<int, Node> Nodes;
    int WindowsCreated = 0;
    bool TreeExpanded = false;
    bool TitleAnimationStopped = false;
    QStackedWidget Page;

private:
    QHash<QPair<int, int>, QPointer<TGraphForm>> windows;
    int nextNodeId = 1;
};
