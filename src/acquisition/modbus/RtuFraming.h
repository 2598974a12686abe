#pragma once

#include "acquisition/modbus/ParseContext.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// The 8 request bytes: slave, function, offset, quantity (or the value to
// write), requestCheck low byte, high byte.
QByteArray buildRtuRequest(const ChannelSlot &slot);

// Judges an RTU answer (rx holds exactly the bytes read): drops an adapter's
// echo of the request, checks the CRC, decodes Raw, sets writeDone for a
// confirmed write, updates the error counter and the panel text.
ParseResult parseRtuResponse(ChannelSlot &slot, QByteArray &rx, ParseContext &ctx);
