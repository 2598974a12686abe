/*
 * Creates and owns one worker per port and resolves positions and channel names to the slots
 * inside those workers. The length of m_ports decides which indexes exist: registration fills the
 * other arrays at the next index and appends the identifier last. Lookups go through worker(),
 * which checks the index, or loop below portCount(). The device and unloaded lists are kept apart
 * from the workers and start or stop nothing.
 */
#include "acquisition/polling/PortRegistry.h"

#include "acquisition/polling/PortWorker.h"

#include <algorithm>

PortRegistry::PortRegistry(EngineReport *engineReport) : m_report(engineReport) {}

PortRegistry::~PortRegistry()
{
    // Stop every worker first, so none is still polling while the others go.
    for (PortWorker *thread : m_workers) {
        if (thread)
            thread->stop();
    }
    // Taken by reference, so that the array's own entry becomes null.
    for (PortWorker *&thread : m_workers) {
        delete thread;
        thread = nullptr;
    }
}

int PortRegistry::registerPort(const QString &portId)
{
    const int index = portCount();
    if (index >= MaxPorts)
        return -1;
    // The worker starts with time-critical priority at its first openPort.
    auto *thread = new PortWorker(m_report);
    thread->setPortName(portId);
    thread->portIndex = index;
    // The worker keeps this pointer; the names sit in a fixed array, so registering more ports
    // does not move the count.
    thread->setChannelCountSource(m_channelNames[size_t(index)].countSource());
    thread->setValueSink(m_valueSink);
    m_workers[size_t(index)] = thread;
    // From here on portCount() includes the port and worker(index) returns it.
    m_ports.append(portId);
    return index;
}

PortWorker *PortRegistry::worker(int port) const
{
    return port >= 0 && port < portCount() ? m_workers[size_t(port)] : nullptr;
}

ChannelSlot *PortRegistry::slotAt(ChannelPosition position) const
{
    PortWorker *thread = worker(position.port);
    if (!thread || position.slot < 0 || position.slot >= PortWorker::SlotCount)
        return nullptr;
    return &thread->channelSlot(position.slot);
}

std::optional<ChannelPosition> PortRegistry::findChannel(const QString &name) const
{
    for (int port = 0; port < portCount(); ++port) {
        const PortWorker *thread = m_workers[size_t(port)];
        if (!thread)
            continue;
        // The name list can be longer than the worker's slot array, so the smaller bound applies.
        const int slotCount = std::min(m_channelNames[size_t(port)].count(), int(PortWorker::SlotCount));
        for (int slot = 0; slot < slotCount; ++slot) {
            // The slot's own name is compared; the name list supplies only the bound.
            if (thread->channelSlot(slot).channelName == name)
                return ChannelPosition{port, slot};
        }
    }
    return std::nullopt;
}

bool PortRegistry::addDevice(const QString &portId)
{
    if (m_devices.contains(portId))
        return false;
    m_devices.append(portId);
    return true;
}

bool PortRegistry::removeDevice(const QString &portId)
{
    return m_devices.removeAll(portId) > 0;
}

void PortRegistry::addUnloadedChannel(int port, const QString &channelName)
{
    // The port is not checked here: it must be from 0 to PortCapacity - 1.
    m_unloadedChannels[size_t(port)] << channelName;
}

void PortRegistry::setValueSink(ValueSink *sink)
{
    // Kept for registerPort, which hands it to workers created later.
    m_valueSink = sink;
    for (PortWorker *thread : m_workers) {
        if (thread)
            thread->setValueSink(sink);
    }
}
