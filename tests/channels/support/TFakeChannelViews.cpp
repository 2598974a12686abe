#include "TFakeChannelViews.h"

#include "ChannelSettings.h"
#include "TGraphForm.h"

void TFakeChannelViews::AddChannelRow(const ChannelSettings &settings)
{
    Rows << settings.ChannelName;
}

void TFakeChannelViews::RemoveChannelRows(const QString &channelName)
{
    Rows.removeAll(channelName);
}

int TFakeChannelViews::AddChannelNode(int slotIndex, int portIndex, const QString &groupName,
                                      const QString &channelName)
{
    Nodes.insert(nextNodeId, {slotIndex, portIndex, groupName, channelName});
    return nextNodeId++;
}

void TFakeChannelViews::RemoveChannelNode(int nodeId)
{
    Nodes.remove(nodeId);
}

TGraphForm *TFakeChannelViews::CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex)
{
    auto *window = new TGraphForm(&Page);
    window->SetPortIndex(portIndex);
    window->SetSlotIndex(slotIndex);
    window->SetChannelName(channelName);
    window->SetTitle(channelName);
    window->SetDialogButtonsVisible(true);
    window->hide();
    Page.addWidget(window);
    windows.insert({portIndex, slotIndex}, window);
    ++WindowsCreated;
    return window;
}

TGraphForm *TFakeChannelViews::GraphWindow(int portIndex, int slotIndex) const
{
    return windows.value({portIndex, slotIndex});
}

void TFakeChannelViews::DestroyGraphWindow(int portIndex, int slotIndex)
{
    delete windows.take({portIndex, slotIndex});
}
