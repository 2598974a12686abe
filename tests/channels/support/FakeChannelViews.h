#pragma once

#include "channels/ChannelViews.h"

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>

// The main window's views for channel tests: real graph windows in a stack,
// the channel list and tree as plain records.
class FakeChannelViews final : public ChannelViews {
public:
    struct Node {
        int slotIndex = 0;
        int portIndex = 0;
        QString groupName;
        QString channelName;
    };

    void addChannelRow(const ChannelSettings &settings) override;
    void updateChannelRow(const ChannelSettings &settings) override;
    void removeChannelRows(const QString &channelName) override;
    int addChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName) override;
    void removeChannelNode(int nodeId) override;
    void expandTree() override { treeExpanded = true; }
    GraphWindow *createChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) override;
    GraphWindow *graphWindow(int portIndex, int slotIndex) const override;
    void showGraphWindow(int portIndex, int slotIndex) override;
    void destroyGraphWindow(int portIndex, int slotIndex) override;
    void stopTitleAnimation() override { titleAnimationStopped = true; }

    QStringList rows;
    // Name and read interval (ms) of every row update, in order.
    QList<QPair<QString, uint32_t>> rowUpdates;
    QHash<int, Node> nodes;
    int windowsCreated = 0;
    bool treeExpanded = false;
    bool titleAnimationStopped = false;
    QStackedWidget page;

private:
    QHash<QPair<int, int>, QPointer<GraphWindow>> windows;
    int nextNodeId = 1;
};
