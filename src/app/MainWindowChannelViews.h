#pragma once

#include "channels/ChannelViews.h"

class MainWindow;

// The main window's channel list, groups tree, graph windows and chart colours
// as the channel controller sees them.
class MainWindowChannelViews final : public ChannelViews {
public:
    explicit MainWindowChannelViews(MainWindow &mainWindow);

    void addChannelRow(const ChannelSettings &settings) override;
    void updateChannelRow(const ChannelSettings &settings) override;
    void removeChannelRows(const QString &channelName) override;
    int addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName) override;
    void removeChannelNode(int nodeId) override;
    void expandTree() override;
    GraphWindow *createChannelGraphWindow(const QString &channelName, ChannelPosition position) override;
    GraphWindow *graphWindow(ChannelPosition position) const override;
    void showGraphWindow(ChannelPosition position) override;
    void destroyGraphWindow(ChannelPosition position) override;
    void setChartColours(ChannelPosition position, const ChartColours &colours) override;
    ChartColours chartColours(ChannelPosition position) const override;
    void stopTitleAnimation() override;

private:
    MainWindow &mainWindow;
};
