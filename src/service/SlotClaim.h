#pragma once

#include <QString>

#include <optional>

#include "acquisition/polling/ChannelPosition.h"

class ChannelNameList;
struct ChannelSettings;
struct ChannelSlot;
class PortWorker;

// How a channel takes a slot of its port's worker, on the thread that owns the
// registry (the GUI thread of the desktop program).

// The slot a new channel takes on a port: the first one a removed channel
// left, otherwise the next one; nullopt when the port has no slot left.
std::optional<int> freeSlot(const ChannelNameList &names);

// Writes the channel's name into the port's list at its slot.
void claimSlot(ChannelNameList &names, int slotIndex, const QString &channelName);

// Copies a channel's converted settings into its slot (position.slot of the
// port's worker), and the connection kind into the worker. The slot must be
// inactive or its worker parked.
void fillChannelSlot(PortWorker &thread, ChannelPosition position, const ChannelSettings &settings,
                     int decimalsIndex);

// A slot taken over from a removed channel starts like a fresh one: no pending
// log lines, no failed writes, no last value, line numbering from the start,
// and lines written in batches again (a removed channel's flush wrote at once).
void resetLogState(PortWorker &thread, int slotIndex);

// Sets the worker's runningChannels to the number of its active slots among
// those the port's names cover, however the slots got there.
void countRunningChannels(PortWorker &thread, const ChannelNameList &names);

// The slot's first poll is due at once, and its run counts from now.
void startCounting(ChannelSlot &slot);
