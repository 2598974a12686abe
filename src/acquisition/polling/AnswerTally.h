#pragma once

#include "acquisition/modbus/Framing.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QString>

#include <atomic>
#include <optional>

// What a judged answer does on the worker's side, apart from the value itself.
// The port's error counter goes up for a failed answer and down for a good
// one; once it has run below zero a good answer clears the status bar's
// message panel, so a message outlives a few good answers. An answer of no
// usable length leaves the counter alone. The slot's writeDone follows the
// answer as the framing wants it.
//
// Returns the text for the message panel: "<channel> : <text>" for an answer
// that has one, empty to clear the panel, nothing to leave it.
std::optional<QString> tallyAnswer(ChannelSlot &slot, const Framing &framing, const ParseResult &result,
                                   std::atomic<int> &errorCount);
