#include "TPortRegistry.h"

#include "TSeriThread.h"

#include <algorithm>

TPortRegistry::TPortRegistry(TEngineReport *engineReport) : report(engineReport) {}

TPortRegistry::~TPortRegistry()
{
    // Stop every worker first, so none is still polling while the others go.
    for (TSeriThread *thread : ThreadTable) {
        if (thread)
            thread->Stop();
    }
    for (TSeriThread *&thread : ThreadTable) {
        delete thread;
        thread = nullptr;
    }
}

int TPortRegistry::RegisterPort(const QString &portId)
{
    const int index = PortList.size();
    if (index >= MaxPorts)
        return -1;
    // The worker starts with time-critical priority at its first OpenPort.
    auto *thread = new TSeriThread(report);
    thread->SetPortName(portId);
    thread->PortIndex = index;
    thread->SetChannelCountSource(ChannelNames[index].countSource());
    ThreadTable[index] = thread;
    PortList.append(portId);
    return index;
}

std::optional<std::pair<int, int>> TPortRegistry::FindChannel(const QString &name) const
{
    for (int port = 0; port < PortList.size(); ++port) {
        const TSeriThread *thread = ThreadTable[port];
        if (!thread)
            continue;
        const int slotCount = std::min(ChannelNames[port].count(), static_cast<int>(thread->Slots.size()));
        for (int slot = 0; slot < slotCount; ++slot) {
            if (thread->Slots[slot].ChannelName == name)
                return std::make_pair(port, slot);
        }
    }
    return std::nullopt;
}
