#include "app/GraphWindowTable.h"

#include "charts/windows/GraphWindow.h"

GraphWindowTable::GraphWindowTable() : windows(std::size_t(PortCount) * SlotCount) {}

bool GraphWindowTable::inRange(int portIndex, int slotIndex)
{
    return portIndex >= 0 && portIndex < PortCount && slotIndex >= 0 && slotIndex < SlotCount;
}

GraphWindow *GraphWindowTable::at(int portIndex, int slotIndex) const
{
    if (!inRange(portIndex, slotIndex))
        return nullptr;
    return windows[std::size_t(portIndex) * SlotCount + slotIndex].data();
}

bool GraphWindowTable::set(int portIndex, int slotIndex, GraphWindow *window)
{
    if (!inRange(portIndex, slotIndex))
        return false;
    windows[std::size_t(portIndex) * SlotCount + slotIndex] = window;
    return true;
}
