#pragma once

#include "acquisition/modbus/ParseContext.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// The framing a test drives.
enum class Framing { Rtu, Ascii, Tcp };

// Sets only the request fields of the slot (not its request check).
void fillRequestSlot(ChannelSlot &slot, int slave, int function, int offset, int quantity);

// Channel "Flow" on slave 1 the way a channel start fills it for the framing:
// two registers for the 32-bit types (and the write), the answer length of a
// good reply (the write echo for function 6) and, on the serial framings, the
// request check.
void fillFramingSlot(ChannelSlot &slot, Framing framing, int function, int ioType, int offset = 0);

// The framing's request builder (the TCP one counts the transaction on).
QByteArray buildRequest(Framing framing, ChannelSlot &slot);

// The framing's answer parser.
ParseResult parseResponse(Framing framing, ChannelSlot &slot, QByteArray &rx, ParseContext &ctx);
