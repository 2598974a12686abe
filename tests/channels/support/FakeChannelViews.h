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
        ChannelPosition position;
        QString groupName;
        QString channelName;
    };

    void addChannelRow(const ChannelSettings &settings) override;
    void updateChannelRow(const ChannelSettings &settings) override;
    void removeChannelRows(const QString &channelName) override;
    int addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName) override;
    void removeChannelNode(int nodeId) override;
    void expandTree() override { treeExpanded = true; }
    GraphWindow *createChannelGraphWindow(const QString &channelName, ChannelPosition position) override;
    GraphWindow *graphWindow(ChannelPosition position) const override;
    void showGraphWindow(ChannelPosition position) override;
    void destroyGraphWindow(ChannelPosition position) override;
    void setChartColours(ChannelPosition position, const ChartColours &colours) override;
    ChartColours chartColours(ChannelPosition position) const override { return colours.value(position); }
    // The colours of the channel of that name; all 0 when it has none.
    ChartColours chartColoursOf(const QString &channelName) const;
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
    QHash<ChannelPosition, QPointer<GraphWindow>> windows;
    QHash<ChannelPosition, ChartColours> colours;
    int nextNodeId = 1;
};
