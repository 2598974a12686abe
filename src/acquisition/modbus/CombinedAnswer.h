#pragma once

#include "acquisition/modbus/Framing.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

// The answer to one request that reads several neighbouring channels: judged as a
// whole, then cut into the answer each channel's own request would have had, so
// that every channel goes on exactly as if it had been read alone.

// The judgement of a combined answer: Good with the data bytes of the whole
// span; NoAnswer, ChecksumError or ExceptionChecksumError, which are each
// channel's error; Exception or OtherException (the slave refused the request)
// and InvalidAnswer (an answer that does not fit it), after which the channels
// are read one by one.
struct CombinedAnswer {
    ParseStatus status = ParseStatus::NoAnswer;
    QByteArray data;
};

// Judges exactly the bytes read against the combined request (its function,
// offset, quantity and answer length).
CombinedAnswer judgeCombinedAnswer(const Framing &framing, const ChannelSlot &request, const QByteArray &rx);

// The answer frame of the channel's own request, from the data of a good
// combined answer to `request`, whose span holds the channel's.
QByteArray channelAnswer(const Framing &framing, const ChannelSlot &channel, const ChannelSlot &request,
                         const QByteArray &data);

// What the channel's own read would have been judged to be, for a combined
// answer that was a time-out or a checksum error.
ParseResult channelError(const ChannelSlot &channel, ParseStatus status);
