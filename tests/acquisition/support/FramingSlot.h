#pragma once

#include "ParseContext.h"
#include "ParseResult.h"
#include "TChannelSlot.h"

#include <QByteArray>

// The framing a test drives.
enum class TFraming { Rtu, Ascii, Tcp };

// Sets only the request fields of the slot (not its request check).
void FillRequestSlot(TChannelSlot &slot, int slave, int function, int offset, int quantity);

// Channel "Flow" on slave 1 the way a channel start fills it for the framing:
// two registers for the 32-bit types (and the write), the answer length of a
// good reply (the write echo for function 6) and, on the serial framings, the
// request check.
void FillFramingSlot(TChannelSlot &slot, TFraming framing, int function, int ioType, int offset = 0);

// The framing's request builder (the TCP one counts the transaction on).
QByteArray BuildRequest(TFraming framing, TChannelSlot &slot);

// The framing's answer parser.
ParseResult ParseResponse(TFraming framing, TChannelSlot &slot, QByteArray &rx, TParseContext &ctx);
