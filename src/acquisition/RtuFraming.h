#pragma once

#include "ParseContext.h"
#include "ParseResult.h"
#include "TChannelSlot.h"

#include <QByteArray>

// The 8 request bytes: slave, function, offset, quantity (or the value to
// write), RequestCheck low byte, high byte.
QByteArray BuildRtuRequest(const TChannelSlot &slot);

// Judges an RTU answer (rx holds exactly the bytes read): drops an adapter's
// echo of the request, checks the CRC, decodes Raw, sets WriteDone for a
// confirmed write, updates the error counter and the panel text.
ParseResult ParseRtuResponse(TChannelSlot &slot, QByteArray &rx, TParseContext &ctx);
