#pragma once

#include <QString>

#include <optional>

class ChannelNameList;
struct ChannelSlot;
class PortWorker;

// How a channel takes a slot of its port's worker, on the GUI thread.

// The slot a new channel takes on a port: the first one a removed channel
// left, otherwise the next one; nullopt when the port has no slot left.
std::optional<int> freeSlot(const ChannelNameList &names);

// Writes the channel's name into the port's list at its slot.
void claimSlot(ChannelNameList &names, int slotIndex, const QString &channelName);

// A slot taken over from a removed channel starts like a fresh one: no pending
// log lines, no failed writes, no last value, line numbering from the start.
void resetLogState(PortWorker &thread, int slotIndex);

// The slot's first poll is due at once, and its run counts from now.
void startCounting(ChannelSlot &slot);
