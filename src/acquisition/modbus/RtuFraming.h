#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// The 8 request bytes: slave, function, offset, quantity (or the value to
// write), requestCheck low byte, high byte.
QByteArray buildRtuRequest(const ChannelSlot &slot);

// Judges an RTU answer (rx holds exactly the bytes read): drops an adapter's
// echo of the request, checks the CRC, decodes Raw or confirms a write. A
// missing answer of the write slot ("WRITE") has no text: the write dialog
// tells the operator itself.
ParseResult parseRtuResponse(const ChannelSlot &slot, const QByteArray &rx);
