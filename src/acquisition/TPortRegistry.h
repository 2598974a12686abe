#pragma once

#include "TChannelNameList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class TEngineReport;
class TSeriThread;

// The ports known to the program: PortList[i] is served by ThreadTable[i], whose
// slot j belongs to ChannelNames[i].at(j). Ports are only appended; their
// workers live as long as the registry.
class TPortRegistry {
public:
    // Port indexes 0 to 252; 253 belongs to the temporary worker of a register write.
    static constexpr int PortCapacity = 254;
    static constexpr int MaxPorts = 253;

    explicit TPortRegistry(TEngineReport *report = nullptr);
    ~TPortRegistry();
    TPortRegistry(const TPortRegistry &) = delete;
    TPortRegistry &operator=(const TPortRegistry &) = delete;

    QStringList PortList;
    std::array<TSeriThread *, PortCapacity> ThreadTable{}; // owned
    std::array<TChannelNameList, PortCapacity> ChannelNames;
    QStringList DeviceList;
    bool StartupLoaded = false;

    // Adds a port: a parked worker named after the port at the next index, bound
    // to that index's channel names, and the identifier at the end of PortList.
    // Returns the index, or -1 when all 253 port indexes are taken.
    int RegisterPort(const QString &portId);

    // The first (port index, slot index) whose slot carries exactly this channel
    // name, lower port indexes first.
    std::optional<std::pair<int, int>> FindChannel(const QString &name) const;

    TEngineReport *Report() const { return report; }

private:
    TEngineReport *report;
};
