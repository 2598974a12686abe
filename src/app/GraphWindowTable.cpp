#include "app/GraphWindowTable.h"

#include "charts/windows/GraphWindow.h"

GraphWindowTable::GraphWindowTable() : windows(std::size_t(PortCount) * SlotCount) {}

bool GraphWindowTable::inRange(ChannelPosition position)
{
    return position.port >= 0 && position.port < PortCount && position.slot >= 0 && position.slot < SlotCount;
}

GraphWindow *GraphWindowTable::at(ChannelPosition position) const
{
    if (!inRange(position))
        return nullptr;
    return windows[std::size_t(position.port) * SlotCount + position.slot].data();
}

bool GraphWindowTable::set(ChannelPosition position, GraphWindow *window)
{
    if (!inRange(position))
        return false;
    windows[std::size_t(position.port) * SlotCount + position.slot] = window;
    return true;
}

void GraphWindowTable::setColours(ChannelPosition position, const ChartColours &colours)
{
    if (inRange(position))
        m_colours.insert(position, colours);
}
