#pragma once

#include "ParseContext.h"
#include "ParseResult.h"
#include "TChannelSlot.h"

#include <QByteArray>

// Counts slot.TransactionId up first, then builds MBAP header + PDU (12 bytes).
QByteArray BuildTcpRequest(TChannelSlot &slot);

// Judges a Modbus TCP answer (rx holds exactly the bytes read) against the
// slot's last request: transaction id, function, announced byte count and
// enough data for the IO type; decodes Raw, sets WriteDone for a confirmed write.
ParseResult ParseTcpResponse(TChannelSlot &slot, QByteArray &rx, TParseContext &ctx);
