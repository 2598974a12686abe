#pragma once

#include "ParseContext.h"
#include "ParseResult.h"
#include "ChannelSlot.h"

#include <QByteArray>

// MBAP header bytes up to and including the length field (Messaging on TCP/IP
// Implementation Guide V1.0b, 3.1.3).
constexpr qsizetype TcpHeaderLength = 6;

// The whole length of the answer whose first bytes are `head`, as its header's
// length field gives it; 0 while fewer than TcpHeaderLength bytes are there.
qsizetype tcpAnswerLength(const QByteArray &head);

// Counts slot.transactionId up first, then builds MBAP header + PDU (12 bytes).
QByteArray buildTcpRequest(ChannelSlot &slot);

// Judges a Modbus TCP answer (rx holds exactly the bytes read) against the
// slot's last request: transaction id, function, announced byte count and
// enough data for the IO type; decodes Raw, sets writeDone for a confirmed write.
ParseResult parseTcpResponse(ChannelSlot &slot, QByteArray &rx, ParseContext &ctx);
