#pragma once

#include "acquisition/modbus/ParseContext.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// ":" + slave, function, offset, quantity and LRC as upper-case hex digits + CR LF (17 characters).
QByteArray buildAsciiRequest(const ChannelSlot &slot);

// Judges an ASCII answer (rx holds exactly the characters read): drops an
// adapter's echo of the request, checks the LRC, decodes Raw, sets writeDone for
// a confirmed write, updates the error counter and the panel text.
ParseResult parseAsciiResponse(ChannelSlot &slot, QByteArray &rx, ParseContext &ctx);
