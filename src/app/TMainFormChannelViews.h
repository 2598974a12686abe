#pragma once

#include "TChannelViews.h"

class TMainForm;

// The main window's channel list, groups tree and graph windows as the
// channel controller sees them.
class TMainFormChannelViews final : public TChannelViews {
public:
    explicit TMainFormChannelViews(TMainForm &mainForm);

    void AddChannelRow(const ChannelSettings &settings) override;
    void RemoveChannelRows(const QString &channelName) override;
    int AddChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName) override;
    void RemoveChannelNode(int nodeId) override;
    void ExpandTree() override;
    TGraphForm *CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) override;
    TGraphForm *GraphWindow(int portIndex, int slotIndex) const override;
    void DestroyGraphWindow(int portIndex, int slotIndex) override;
    void StopTitleAnimation() override;

private:
    TMainForm &mainForm;
};
