#include "FakeChannelViews.h"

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

int FakeChannelViews::addChannelNode(int slotIndex, int portIndex, const QString &groupName,
                                      const QString &channelName)
{
    nodes.insert(nextNodeId, {slotIndex, portIndex, groupName, channelName});
    return nextNodeId++;
}

void FakeChannelViews::removeChannelNode(int nodeId)
{
    nodes.remove(nodeId);
}

GraphWindow *FakeChannelViews::createChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex)
{
    auto *window = new GraphWindow(&page);
    window->setPortIndex(portIndex);
    window->setSlotIndex(slotIndex);
    window->setChannelName(channelName);
    window->setTitle(channelName);
    window->setDialogButtonsVisible(true);
    window->hide();
    page.addWidget(window);
    windows.insert({portIndex, slotIndex}, window);
    ++windowsCreated;
    return window;
}

GraphWindow *FakeChannelViews::graphWindow(int portIndex, int slotIndex) const
{
    return windows.value({portIndex, slotIndex});
}

void FakeChannelViews::showGraphWindow(int portIndex, int slotIndex)
{
    if (GraphWindow *window = windows.value({portIndex, slotIndex}))
        page.setCurrentWidget(window);
}

void FakeChannelViews::destroyGraphWindow(int portIndex, int slotIndex)
{
    delete windows.take({portIndex, slotIndex});
}
