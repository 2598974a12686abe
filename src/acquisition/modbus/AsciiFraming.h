#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// ":" + slave, function, offset, quantity and LRC as upper-case hex digits + CR LF (17 characters).
QByteArray buildAsciiRequest(const ChannelSlot &slot);

// Judges an ASCII answer (rx holds exactly the characters read): drops an
// adapter's echo of the request, checks the LRC, decodes Raw or confirms a write.
ParseResult parseAsciiResponse(const ChannelSlot &slot, const QByteArray &rx);
