#include "tests/channels/support/FakeChannelViews.h"

#include "charts/windows/GraphWindow.h"
#include "config/ChannelSettings.h"

void FakeChannelViews::addChannelRow(const ChannelSettings &settings)
{
    rows << settings.channelName;
}

void FakeChannelViews::updateChannelRow(const ChannelSettings &settings)
{
    rowUpdates.append({settings.channelName, settings.readInterval});
}

void FakeChannelViews::removeChannelRows(const QString &channelName)
{
    rows.removeAll(channelName);
}

int FakeChannelViews::addChannelNode(ChannelPosition position, const QString &groupName,
                                      const QString &channelName)
{
    nodes.insert(nextNodeId, {position, groupName, channelName});
    return nextNodeId++;
}

void FakeChannelViews::removeChannelNode(int nodeId)
{
    nodes.remove(nodeId);
}

GraphWindow *FakeChannelViews::createChannelGraphWindow(const QString &channelName, ChannelPosition position)
{
    auto *window = new GraphWindow(&page);
    window->setPortIndex(position.port);
    window->setSlotIndex(position.slot);
    window->setChannelName(channelName);
    window->setTitle(channelName);
    window->setDialogButtonsVisible(true);
    window->hide();
    page.addWidget(window);
    windows.insert(position, window);
    ++windowsCreated;
    return window;
}

GraphWindow *FakeChannelViews::graphWindow(ChannelPosition position) const
{
    return windows.value(position);
}

void FakeChannelViews::showGraphWindow(ChannelPosition position)
{
    if (GraphWindow *window = windows.value(position))
        page.setCurrentWidget(window);
}

void FakeChannelViews::destroyGraphWindow(ChannelPosition position)
{
    delete windows.take(position);
    colours.remove(position);
}

void FakeChannelViews::setChartColours(ChannelPosition position, const ChartColours &chartColours)
{
    colours.insert(position, chartColours);
}

ChartColours FakeChannelViews::chartColoursOf(const QString &channelName) const
{
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it.value() && it.value()->channelName() == channelName)
            return colours.value(it.key());
    }
    return {};
}
