#pragma once

#include "ParseContext.h"
#include "ParseResult.h"
#include "ChannelSlot.h"

#include <QByteArray>

// Counts slot.transactionId up first, then builds MBAP header + PDU (12 bytes).
QByteArray buildTcpRequest(ChannelSlot &slot);

// Judges a Modbus TCP answer (rx holds exactly the bytes read) against the
// slot's last request: transaction id, function, announced byte count and
// enough data for the IO type; decodes Raw, sets writeDone for a confirmed write.
ParseResult parseTcpResponse(ChannelSlot &slot, QByteArray &rx, ParseContext &ctx);
