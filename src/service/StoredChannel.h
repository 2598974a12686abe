#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "config/ChannelFile.h"
#include "config/ChannelSettings.h"

#include <QString>

#include <optional>

class PortRegistry;

// How far loading stored channels goes. Run fills the slots, makes the logging
// folders, writes what the loading changes into conf.ini and opens the ports;
// Check only reads and converts, to find what would not load: it writes no
// file, makes no folder and opens no port.
enum class LoadMode { Run, Check };

// A stored channel that has its slot: where it is and what it was converted to.
struct RegisteredChannel {
    ChannelPosition position;
    ChannelSettings settings;
};

// Puts a channel read from its channel file into a free slot of its port, which
// must be registered already, without starting it: the slot is filled, its log
// state reset, its own chart binding made, and the port counts it among its
// running channels; the port goes into DEVICES (written to conf.ini in Run mode
// when it was not listed). The caller makes the slot active and opens the port.
// Nullopt when the channel cannot run; *problem then says why, for the operator.
std::optional<RegisteredChannel> registerStoredChannel(PortRegistry &registry, const ChannelFileFields &fields,
                                                       LoadMode mode, QString *problem = nullptr);

// The port a channel file names, as the registry knows ports: a serial name as it
// stands, a node in its canonical form; empty for a node that is not well formed.
QString storedPortId(const ChannelFileFields &fields);
