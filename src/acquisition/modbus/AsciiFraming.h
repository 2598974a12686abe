#pragma once

#include "acquisition/modbus/AnswerSpan.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// ":" + the request body (requestBody) and the LRC as upper-case hex digits + CR
// LF (17 characters but for a multiple write).
QByteArray buildAsciiRequest(const ChannelSlot &slot);

// Judges an ASCII answer (rx holds exactly the characters read): drops an
// adapter's echo of the request, checks the LRC, decodes Raw or confirms a write.
ParseResult parseAsciiResponse(const ChannelSlot &slot, const QByteArray &rx);

// Finds the answer to `request` in the characters received so far: after the
// echo of the request, the first frame from ":" to CR LF (stray characters
// before its ":" passed over); its LRC is checked when it is judged.
AnswerSpan findAsciiAnswer(const QByteArray &request, const QByteArray &rx);
