#pragma once

#include "acquisition/polling/ChannelNameList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class EngineReport;
class PortWorker;
class ValueSink;

// The ports known to the program: ports[i] is served by workers[i], whose
// slot j belongs to channelNames[i].at(j). Ports are only appended; their
// workers live as long as the registry.
class PortRegistry {
public:
    // Port indexes 0 to 252; 253 belongs to the temporary worker of a register write.
    static constexpr int PortCapacity = 254;
    static constexpr int MaxPorts = 253;

    explicit PortRegistry(EngineReport *report = nullptr);
    ~PortRegistry();
    PortRegistry(const PortRegistry &) = delete;
    PortRegistry &operator=(const PortRegistry &) = delete;

    QStringList ports;
    std::array<PortWorker *, PortCapacity> workers{}; // owned
    std::array<ChannelNameList, PortCapacity> channelNames;
    QStringList devices;
    // Per port, the stored channels that did not load at start-up: they stay
    // in the port's list in conf.ini, so that they load again once mended.
    std::array<QStringList, PortCapacity> unloadedChannels;
    bool startupLoaded = false;

    // Adds a port: a parked worker named after the port at the next index, bound
    // to that index's channel names, and the identifier at the end of ports.
    // Returns the index, or -1 when all 253 port indexes are taken.
    int registerPort(const QString &portId);

    // The first (port index, slot index) whose slot carries exactly this channel
    // name, lower port indexes first.
    std::optional<std::pair<int, int>> findChannel(const QString &name) const;

    EngineReport *report() const { return m_report; }

    // Every worker, and every one registered later, hands its logged values and
    // errors to sink as well; null for none. The sink must outlive the workers.
    void setValueSink(ValueSink *sink);
    ValueSink *valueSink() const { return m_valueSink; }

private:
    EngineReport *m_report;
    ValueSink *m_valueSink = nullptr;
};
