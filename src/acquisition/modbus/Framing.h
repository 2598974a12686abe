#pragma once

#include "acquisition/modbus/AnswerSpan.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/modbus/PduFrames.h"
#include "acquisition/polling/ChannelSlot.h"
#include "config/ProtocolWords.h"

#include <QByteArray>

#include <cstdint>

// One framing of requests and answers (RTU, ASCII, Modbus TCP) as a table
// entry: a port's worker takes the entry of its framing and asks it to build
// each request, to tell when an answer is complete and to judge it. Parsing is
// a function of the slot's request and the bytes read alone; what follows from
// the judgement (error counter, status bar, error log, write confirmation) is
// the worker's business.
struct Framing {
    FramingKind kind;

    // The request for the slot. transactionId is the next id of the port's
    // connection; a framing that numbers its requests keeps it in the slot as the
    // id the answer must carry, the others leave it.
    QByteArray (*buildRequest)(ChannelSlot &slot, uint16_t transactionId);

    // For a framing whose answers announce their length in their first
    // headLength bytes: the whole length from those bytes (0 while fewer are
    // there), and whether they belong to an answer to an earlier request. Null
    // for the framings whose answers tell their length only at their end.
    qsizetype headLength;
    qsizetype (*answerLength)(const QByteArray &head);
    bool (*isEarlierAnswer)(const QByteArray &head, uint16_t transactionId);
    // For the framings whose answers tell their length only as they come (RTU,
    // ASCII): where the answer to `request` lies in the bytes received so far,
    // complete once all of it is there. Null for the others.
    AnswerSpan (*findAnswer)(const QByteArray &request, const QByteArray &rx);

    // Judges exactly the bytes read against the slot's request.
    ParseResult (*parseAnswer)(const ChannelSlot &slot, const QByteArray &rx);

    // Whether an answer that confirms no write takes back an earlier
    // confirmation (the ASCII framing leaves one standing).
    bool clearsWriteConfirmation;

    // An answer's protocol data unit out of its frame, and into the frame that
    // answers a slot's own request: how a combined read's answer is shared out.
    AnswerPdu (*answerPdu)(const ChannelSlot &request, const QByteArray &rx);
    QByteArray (*answerFrame)(const ChannelSlot &slot, const QByteArray &pdu);
};

const Framing &framingFor(FramingKind kind);
