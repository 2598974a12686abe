#include "MainWindowChannelViews.h"

#include "GraphWindow.h"
#include "GroupsTree.h"
#include "MainWindow.h"

MainWindowChannelViews::MainWindowChannelViews(MainWindow &form) : mainForm(form) {}

void MainWindowChannelViews::addChannelRow(const ChannelSettings &settings)
{
    mainForm.addChannelRow(settings);
}

void MainWindowChannelViews::removeChannelRows(const QString &channelName)
{
    mainForm.removeChannelRows(channelName);
}

int MainWindowChannelViews::addChannelNode(int slotIndex, int portIndex, const QString &groupName,
                                          const QString &channelName)
{
    return mainForm.addChannelNode(slotIndex, portIndex, groupName, channelName);
}

void MainWindowChannelViews::removeChannelNode(int nodeId)
{
    mainForm.removeChannelNode(nodeId);
}

void MainWindowChannelViews::expandTree()
{
    mainForm.groupsTree()->expandAll();
}

GraphWindow *MainWindowChannelViews::createChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex)
{
    GraphWindow *window = mainForm.createChannelGraphWindow(channelName, slotIndex, portIndex);
    // The program has the dialogs behind "Channel Settings" and "Write Single Register".
    if (window)
        window->setDialogButtonsVisible(true);
    return window;
}

GraphWindow *MainWindowChannelViews::graphWindow(int portIndex, int slotIndex) const
{
    return mainForm.graphWindow(portIndex, slotIndex);
}

void MainWindowChannelViews::destroyGraphWindow(int portIndex, int slotIndex)
{
    // Deleting (not closing) keeps the channel file as it is; the table entry empties itself.
    delete mainForm.graphWindow(portIndex, slotIndex);
}

void MainWindowChannelViews::stopTitleAnimation()
{
    mainForm.stopTitleAnimation();
}
