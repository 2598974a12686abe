#include "app/MainWindowChannelViews.h"

#include "app/GroupsTree.h"
#include "app/MainWindow.h"
#include "charts/windows/GraphWindow.h"

MainWindowChannelViews::MainWindowChannelViews(MainWindow &form) : mainWindow(form) {}

void MainWindowChannelViews::addChannelRow(const ChannelSettings &settings)
{
    mainWindow.addChannelRow(settings);
}

void MainWindowChannelViews::updateChannelRow(const ChannelSettings &settings)
{
    mainWindow.updateChannelRow(settings);
}

void MainWindowChannelViews::removeChannelRows(const QString &channelName)
{
    mainWindow.removeChannelRows(channelName);
}

int MainWindowChannelViews::addChannelNode(int slotIndex, int portIndex, const QString &groupName,
                                          const QString &channelName)
{
    return mainWindow.addChannelNode(slotIndex, portIndex, groupName, channelName);
}

void MainWindowChannelViews::removeChannelNode(int nodeId)
{
    mainWindow.removeChannelNode(nodeId);
}

void MainWindowChannelViews::expandTree()
{
    mainWindow.groupsTree()->expandAll();
}

GraphWindow *MainWindowChannelViews::createChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex)
{
    GraphWindow *window = mainWindow.createChannelGraphWindow(channelName, slotIndex, portIndex);
    // The program has the dialogs behind "Channel Settings" and "Write Single Register".
    if (window)
        window->setDialogButtonsVisible(true);
    return window;
}

GraphWindow *MainWindowChannelViews::graphWindow(int portIndex, int slotIndex) const
{
    return mainWindow.graphWindow(portIndex, slotIndex);
}

void MainWindowChannelViews::showGraphWindow(int portIndex, int slotIndex)
{
    // The page shows one window at a time: the one in front. Windows made before
    // the main window first shows wait hidden, and only the last of them comes
    // to the front at the show.
    mainWindow.bringGraphWindowToFront(slotIndex, portIndex);
}

void MainWindowChannelViews::destroyGraphWindow(int portIndex, int slotIndex)
{
    // Deleting (not closing) keeps the channel file as it is; the table entry empties itself.
    delete mainWindow.graphWindow(portIndex, slotIndex);
}

void MainWindowChannelViews::stopTitleAnimation()
{
    mainWindow.stopTitleAnimation();
}
