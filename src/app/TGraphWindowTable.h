#pragma once

#include <QPointer>

#include <vector>

class TGraphForm;

// The graph window of every channel, indexed [port][slot]. An entry is empty
// until a window is made for that channel, and becomes empty again by itself
// when that window is destroyed.
class TGraphWindowTable {
public:
    static constexpr int PortCount = 254;
    static constexpr int SlotCount = 247;

    TGraphWindowTable();

    // The window of (port, slot); nullptr when empty or out of range.
    TGraphForm *At(int portIndex, int slotIndex) const;
    // Stores the window; false when (port, slot) is out of range.
    bool Set(int portIndex, int slotIndex, TGraphForm *window);

    static bool InRange(int portIndex, int slotIndex);

private:
    std::vector<QPointer<TGraphForm>> windows;
};
