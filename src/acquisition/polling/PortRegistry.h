#pragma once

#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/ChannelPosition.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct ChannelSlot;
class EngineReport;
class PortWorker;
class ValueSink;

// The ports known to the program: port i (its identifier ports().at(i)) is
// served by worker(i), whose slot j belongs to channelNames(i).at(j). A channel
// is reached by its ChannelPosition. Ports are only appended; their workers live
// as long as the registry.
class PortRegistry {
public:
    // Port indexes 0 to 252; 253 belongs to the temporary worker of a register write.
    static constexpr int PortCapacity = 254;
    static constexpr int MaxPorts = 253;

    explicit PortRegistry(EngineReport *report = nullptr);
    ~PortRegistry();
    PortRegistry(const PortRegistry &) = delete;
    PortRegistry &operator=(const PortRegistry &) = delete;

    // Adds a port: a parked worker named after the port at the next index, bound
    // to that index's channel names, and the identifier at the end of ports().
    // Returns the index, or -1 when all 253 port indexes are taken.
    int registerPort(const QString &portId);

    // The identifiers of the registered ports, in index order.
    const QStringList &ports() const { return m_ports; }
    int portCount() const { return int(m_ports.size()); }
    // The index of the port, -1 when it is not registered.
    int portIndex(const QString &portId) const { return int(m_ports.indexOf(portId)); }
    bool hasPort(const QString &portId) const { return m_ports.contains(portId); }

    // The worker of a registered port; null for any other index.
    PortWorker *worker(int port) const;
    // The slot at the position; null when its port has no worker or the slot
    // index is out of range.
    ChannelSlot *slotAt(ChannelPosition position) const;
    // The slot at a position known to be valid.
    ChannelSlot &slot(ChannelPosition position) const { return *slotAt(position); }

    // The channel names of a port in slot order, for 0 <= port < PortCapacity.
    ChannelNameList &channelNames(int port) { return m_channelNames[size_t(port)]; }
    const ChannelNameList &channelNames(int port) const { return m_channelNames[size_t(port)]; }

    // The first position whose slot carries exactly this channel name, lower
    // port indexes first.
    std::optional<ChannelPosition> findChannel(const QString &name) const;

    // The ports that have channels, in the order conf.ini lists them (DEVICES).
    const QStringList &devices() const { return m_devices; }
    void setDevices(const QStringList &devices) { m_devices = devices; }
    // False when the port was listed already.
    bool addDevice(const QString &portId);
    // False when the port was not listed.
    bool removeDevice(const QString &portId);

    // Per port, the stored channels that did not load at start-up: they stay
    // in the port's list in conf.ini, so that they load again once mended.
    const QStringList &unloadedChannels(int port) const { return m_unloadedChannels[size_t(port)]; }
    void addUnloadedChannel(int port, const QString &channelName);

    // The start-up loading has ended.
    bool isStartupLoaded() const { return m_startupLoaded; }
    void setStartupLoaded(bool loaded) { m_startupLoaded = loaded; }

    EngineReport *report() const { return m_report; }

    // Every worker, and every one registered later, hands its logged values and
    // errors to sink as well; null for none. The sink must outlive the workers.
    void setValueSink(ValueSink *sink);
    ValueSink *valueSink() const { return m_valueSink; }

private:
    EngineReport *m_report;
    ValueSink *m_valueSink = nullptr;
    QStringList m_ports;
    std::array<PortWorker *, PortCapacity> m_workers{}; // owned
    std::array<ChannelNameList, PortCapacity> m_channelNames;
    QStringList m_devices;
    std::array<QStringList, PortCapacity> m_unloadedChannels;
    bool m_startupLoaded = false;
};
