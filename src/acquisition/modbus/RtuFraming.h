#pragma once

#include "acquisition/modbus/AnswerSpan.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// The request: its body (requestBody: slave, function, offset, quantity or the
// value to write, and a multiple write's registers), then requestCheck low
// byte, high byte; 8 bytes but for a multiple write.
QByteArray buildRtuRequest(const ChannelSlot &slot);

// Judges an RTU answer (rx holds exactly the bytes read): drops an adapter's
// echo of the request, checks the CRC, decodes Raw or confirms a write. A
// missing answer of the write slot ("WRITE") has no text: the write dialog
// tells the operator itself.
ParseResult parseRtuResponse(const ChannelSlot &slot, const QByteArray &rx);

// Finds the answer to `request` in the bytes received so far: after the echo of
// the request, the first frame of the request's slave and function (or its
// exception) whose length, from the function and byte count, has arrived and
// whose CRC holds; the frame right after the request (or its echo) is taken
// whatever its CRC, which its judgement then refuses.
AnswerSpan findRtuAnswer(const QByteArray &request, const QByteArray &rx);
