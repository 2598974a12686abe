#include "TMainFormChannelViews.h"

#include "TGraphForm.h"
#include "TGroupsTree.h"
#include "TMainForm.h"

TMainFormChannelViews::TMainFormChannelViews(TMainForm &form) : mainForm(form) {}

void TMainFormChannelViews::AddChannelRow(const ChannelSettings &settings)
{
    mainForm.AddChannelRow(settings);
}

void TMainFormChannelViews::RemoveChannelRows(const QString &channelName)
{
    mainForm.RemoveChannelRows(channelName);
}

int TMainFormChannelViews::AddChannelNode(int slotIndex, int portIndex, const QString &groupName,
                                          const QString &channelName)
{
    return mainForm.AddChannelNode(slotIndex, portIndex, groupName, channelName);
}

void TMainFormChannelViews::RemoveChannelNode(int nodeId)
{
    mainForm.RemoveChannelNode(nodeId);
}

void TMainFormChannelViews::ExpandTree()
{
    mainForm.TreeView1()->expandAll();
}

TGraphForm *TMainFormChannelViews::CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex)
{
    TGraphForm *window = mainForm.CreateChannelGraphWindow(channelName, slotIndex, portIndex);
    // The program has the dialogs behind "Channel Settings" and "Write Single Register".
    if (window)
        window->SetDialogButtonsVisible(true);
    return window;
}

TGraphForm *TMainFormChannelViews::GraphWindow(int portIndex, int slotIndex) const
{
    return mainForm.GraphWindow(portIndex, slotIndex);
}

void TMainFormChannelViews::DestroyGraphWindow(int portIndex, int slotIndex)
{
    // Deleting (not closing) keeps the channel file as it is; the table entry empties itself.
    delete mainForm.GraphWindow(portIndex, slotIndex);
}

void TMainFormChannelViews::StopTitleAnimation()
{
    mainForm.StopTitleAnimation();
}
