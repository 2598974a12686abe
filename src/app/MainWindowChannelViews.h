#pragma once

#include "channels/ChannelViews.h"

class MainWindow;

// The main window's channel list, groups tree and graph windows as the
// channel controller sees them.
class MainWindowChannelViews final : public ChannelViews {
public:
    explicit MainWindowChannelViews(MainWindow &mainWindow);

    void addChannelRow(const ChannelSettings &settings) override;
    void updateChannelRow(const ChannelSettings &settings) override;
    void removeChannelRows(const QString &channelName) override;
    int addChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName) override;
    void removeChannelNode(int nodeId) override;
    void expandTree() override;
    GraphWindow *createChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) override;
    GraphWindow *graphWindow(int portIndex, int slotIndex) const override;
    void showGraphWindow(int portIndex, int slotIndex) override;
    void destroyGraphWindow(int portIndex, int slotIndex) override;
    void stopTitleAnimation() override;

private:
    MainWindow &mainWindow;
};
