#pragma once

#include "ParseContext.h"
#include "ParseResult.h"
#include "TChannelSlot.h"

#include <QByteArray>

// ":" + slave, function, offset, quantity and LRC as upper-case hex digits + CR LF (17 characters).
QByteArray BuildAsciiRequest(const TChannelSlot &slot);

// Judges an ASCII answer (rx holds exactly the characters read): drops an
// adapter's echo of the request, checks the LRC, decodes Raw, sets WriteDone for
// a confirmed write, updates the error counter and the panel text.
ParseResult ParseAsciiResponse(TChannelSlot &slot, QByteArray &rx, TParseContext &ctx);
