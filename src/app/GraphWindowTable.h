#pragma once

#include <QPointer>

#include <vector>

class GraphWindow;

// The graph window of every channel, indexed [port][slot]. An entry is empty
// until a window is made for that channel, and becomes empty again by itself
// when that window is destroyed.
class GraphWindowTable {
public:
    static constexpr int PortCount = 254;
    static constexpr int SlotCount = 247;

    GraphWindowTable();

    // The window of (port, slot); nullptr when empty or out of range.
    GraphWindow *at(int portIndex, int slotIndex) const;
    // Stores the window; false when (port, slot) is out of range.
    bool set(int portIndex, int slotIndex, GraphWindow *window);

    static bool inRange(int portIndex, int slotIndex);

private:
    std::vector<QPointer<GraphWindow>> windows;
};
