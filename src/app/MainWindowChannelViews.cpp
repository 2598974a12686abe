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

int MainWindowChannelViews::addChannelNode(ChannelPosition position, const QString &groupName,
                                          const QString &channelName)
{
    return mainWindow.addChannelNode(position, groupName, channelName);
}

void MainWindowChannelViews::removeChannelNode(int nodeId)
{
    mainWindow.removeChannelNode(nodeId);
}

void MainWindowChannelViews::expandTree()
{
    mainWindow.groupsTree()->expandAll();
}

GraphWindow *MainWindowChannelViews::createChannelGraphWindow(const QString &channelName, ChannelPosition position)
{
    GraphWindow *window = mainWindow.createChannelGraphWindow(channelName, position);
    // The program has the dialogs behind "Channel Settings" and "Write Single Register".
    if (window)
        window->setDialogButtonsVisible(true);
    return window;
}

GraphWindow *MainWindowChannelViews::graphWindow(ChannelPosition position) const
{
    return mainWindow.graphWindow(position);
}

void MainWindowChannelViews::showGraphWindow(ChannelPosition position)
{
    // The page shows one window at a time: the one in front. Windows made before
    // the main window first shows wait hidden, and only the last of them comes
    // to the front at the show.
    mainWindow.bringGraphWindowToFront(position);
}

void MainWindowChannelViews::destroyGraphWindow(ChannelPosition position)
{
    // Deleting (not closing) keeps the channel file as it is; the table entry empties itself.
    delete mainWindow.graphWindow(position);
    mainWindow.graphWindows().forgetColours(position);
}

void MainWindowChannelViews::setChartColours(ChannelPosition position, const ChartColours &colours)
{
    mainWindow.graphWindows().setColours(position, colours);
}

ChartColours MainWindowChannelViews::chartColours(ChannelPosition position) const
{
    return mainWindow.graphWindows().colours(position);
}

void MainWindowChannelViews::stopTitleAnimation()
{
    mainWindow.stopTitleAnimation();
}
