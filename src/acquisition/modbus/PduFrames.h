#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// An answer's protocol data unit (function code and data, Modbus Application
// Protocol V1.1b3, 4.1) in and out of each framing's frame: a combined read's
// answer is taken apart into its unit, and each channel's share of it is put
// back into the frame its own request would have been answered with.

// What a frame held: Good with the unit when the frame is whole and its check
// matches; otherwise NoAnswer (no frame of a usable length), ChecksumError (an
// answer of the awaited length whose check fails), ExceptionChecksumError (the
// same for an exception-shaped frame) or InvalidAnswer (a frame that belongs to
// no request of ours).
struct AnswerPdu {
    ParseStatus status = ParseStatus::NoAnswer;
    QByteArray pdu;
};

// The answer frames of the request `request` (responseLength is the length of its
// full answer), an adapter's echo of the request in front dropped.
AnswerPdu rtuAnswerPdu(const ChannelSlot &request, const QByteArray &rx);
AnswerPdu asciiAnswerPdu(const ChannelSlot &request, const QByteArray &rx);
AnswerPdu tcpAnswerPdu(const ChannelSlot &request, const QByteArray &rx);

// The frame that answers the slot's own request with the unit `pdu`: its slave id,
// and for Modbus TCP the transaction id the slot awaits.
QByteArray rtuAnswerFrame(const ChannelSlot &slot, const QByteArray &pdu);
QByteArray asciiAnswerFrame(const ChannelSlot &slot, const QByteArray &pdu);
QByteArray tcpAnswerFrame(const ChannelSlot &slot, const QByteArray &pdu);
