#include "acquisition/polling/PortRegistry.h"

#include "acquisition/polling/PortWorker.h"

#include <algorithm>

PortRegistry::PortRegistry(EngineReport *engineReport) : m_report(engineReport) {}

PortRegistry::~PortRegistry()
{
    // Stop every worker first, so none is still polling while the others go.
    for (PortWorker *thread : workers) {
        if (thread)
            thread->stop();
    }
    for (PortWorker *&thread : workers) {
        delete thread;
        thread = nullptr;
    }
}

int PortRegistry::registerPort(const QString &portId)
{
    const int index = ports.size();
    if (index >= MaxPorts)
        return -1;
    // The worker starts with time-critical priority at its first openPort.
    auto *thread = new PortWorker(m_report);
    thread->setPortName(portId);
    thread->portIndex = index;
    thread->setChannelCountSource(channelNames[index].countSource());
    thread->setValueSink(m_valueSink);
    workers[index] = thread;
    ports.append(portId);
    return index;
}

std::optional<std::pair<int, int>> PortRegistry::findChannel(const QString &name) const
{
    for (int port = 0; port < ports.size(); ++port) {
        const PortWorker *thread = workers[port];
        if (!thread)
            continue;
        const int slotCount = std::min(channelNames[port].count(), static_cast<int>(thread->channelSlots.size()));
        for (int slot = 0; slot < slotCount; ++slot) {
            if (thread->channelSlots[slot].channelName == name)
                return std::make_pair(port, slot);
        }
    }
    return std::nullopt;
}

void PortRegistry::setValueSink(ValueSink *sink)
{
    m_valueSink = sink;
    for (PortWorker *thread : workers) {
        if (thread)
            thread->setValueSink(sink);
    }
}
