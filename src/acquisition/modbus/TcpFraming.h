#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// MBAP header bytes up to and including the length field (Messaging on TCP/IP
// Implementation Guide V1.0b, 3.1.3).
constexpr qsizetype TcpHeaderLength = 6;

// The whole length of the answer whose first bytes are `head`, as its header's
// length field gives it; 0 while fewer than TcpHeaderLength bytes are there.
qsizetype tcpAnswerLength(const QByteArray &head);

// True when head, the first bytes of an answer, is a Modbus TCP header with another
// transaction id than the one awaited: a late answer to an earlier request.
bool isEarlierTcpAnswer(const QByteArray &head, uint16_t transactionId);

// Builds MBAP header + the request body (12 bytes but for a multiple write) with
// the given transaction id, which the slot keeps as the id its answer must carry.
// The ids come from one counter per connection, so no two requests on a
// connection that may still be answered share one.
QByteArray buildTcpRequest(ChannelSlot &slot, uint16_t transactionId);

// Judges a Modbus TCP answer (rx holds exactly the bytes read) against the
// slot's last request: transaction id, function, announced byte count and
// enough data for the value type; decodes Raw or confirms a write. Nothing, or
// less than the header announces, is a "TIMEOUT ERROR" as on a serial line.
ParseResult parseTcpResponse(const ChannelSlot &slot, const QByteArray &rx);
