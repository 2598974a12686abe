#include "TGraphWindowTable.h"

#include "TGraphForm.h"

TGraphWindowTable::TGraphWindowTable() : windows(std::size_t(PortCount) * SlotCount) {}

bool TGraphWindowTable::InRange(int portIndex, int slotIndex)
{
    return portIndex >= 0 && portIndex < PortCount && slotIndex >= 0 && slotIndex < SlotCount;
}

TGraphForm *TGraphWindowTable::At(int portIndex, int slotIndex) const
{
    if (!InRange(portIndex, slotIndex))
        return nullptr;
    return windows[std::size_t(portIndex) * SlotCount + slotIndex].data();
}

bool TGraphWindowTable::Set(int portIndex, int slotIndex, TGraphForm *window)
{
    if (!InRange(portIndex, slotIndex))
        return false;
    windows[std::size_t(portIndex) * SlotCount + slotIndex] = window;
    return true;
}
