#include "acquisition/modbus/RtuFraming.h"

#include "acquisition/modbus/AnswerSpan.h"
#include "acquisition/modbus/FormatValue.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/modbus/SerialAnswer.h"

namespace {

// Modbus over Serial Line V1.02, 2.5.1.1 (RTU framing) and 2.5.1.2 (CRC, low byte first).
constexpr qsizetype CheckLength = 2;
constexpr qsizetype ExceptionLength = 5;
constexpr qsizetype WriteAnswerLength = 8; // slave, function, address, value or count, CRC

qsizetype requestLength(const ChannelSlot &slot)
{
    return requestBody(slot).size() + CheckLength;
}

bool crcMatches(const uint8_t *frame, qsizetype length)
{
    const uint16_t received = uint16_t(frame[length - 2] | frame[length - 1] << 8);
    return crc16(frame, int(length - 2)) == received;
}

// Takes the value (or the write confirmation) from a checked answer; false
// when the answer carries nothing for this slot.
bool takeAnswer(const ChannelSlot &slot, const uint8_t *frame, qsizetype length, ParseResult &result)
{
    if (isWriteFunction(slot.function)) {
        // a write's answer: function, address, value or count (Application Protocol V1.1b3, 6.5, 6.6, 6.12)
        if (length != WriteAnswerLength || !repeatsWriteRequest(slot, frame + 1))
            return false;
        result.writeConfirmed = true;
        return true;
    }
    if (readsBits(slot.function)) {
        if (length == 6) { // slave, function, byte count, one byte of bits, CRC
            result.raw = frame[3];
            return true;
        }
        if (length != 7)
            return false;
        const uint32_t bits = uint32_t(frame[3]) << 8 | frame[4];
        result.raw = (bits >> ((16 - slot.offset) & 31)) & 0xFFFF;
        return true;
    }
    // slave, function, byte count, the registers of the value, CRC
    if (slot.ioType == ValueType::RegisterWrite || length != 5 + 2 * registerCount(slot.ioType))
        return false;
    result.raw = registersRaw(slot.ioType, slot.byteSwap, frame + 3);
    return true;
}

// Whether the bytes begin with the slot's own request, handed back by the line.
bool startsWithRequest(const ChannelSlot &slot, const QByteArray &rx)
{
    return rx.startsWith(buildRtuRequest(slot));
}

constexpr uint8_t ExceptionFlag = 0x80;

bool answerRepeatsRequest(uint8_t function)
{
    return function == 5 || function == 6 || function == 15 || function == 16;
}

// The length of the frame that starts at `at` as its function (and byte count)
// tell it (Application Protocol V1.1b3, 6 and 7); 0 while the bytes that tell it
// have not come, -1 for a function without a known answer.
qsizetype frameLengthAt(const QByteArray &rx, qsizetype at)
{
    if (rx.size() < at + 2)
        return 0;
    const uint8_t function = uint8_t(rx[at + 1]);
    if (function & ExceptionFlag)
        return 5;
    if (answerRepeatsRequest(function))
        return WriteAnswerLength;
    if (function < 1 || function > 4)
        return -1;
    if (rx.size() < at + 3)
        return 0;
    return 5 + qsizetype(uint8_t(rx[at + 2]));
}

} // namespace

AnswerSpan findRtuAnswer(const QByteArray &request, const QByteArray &rx)
{
    if (request.size() < 2)
        return {};
    const uint8_t slaveId = uint8_t(request[0]);
    const uint8_t function = uint8_t(request[1]);
    bool unsure = false;
    const qsizetype first = answerStartAfterEcho(request, rx, answerRepeatsRequest(function), unsure);
    if (unsure)
        return {};
    // The answer starts with the slave and the function (or its exception); a
    // frame of the right length whose CRC fails is the answer only where the
    // answer must start, elsewhere it is taken for stray bytes.
    for (qsizetype at = first; at + 1 < rx.size(); ++at) {
        const uint8_t answered = uint8_t(rx[at + 1]);
        if (uint8_t(rx[at]) != slaveId || (answered != function && answered != (function | ExceptionFlag)))
            continue;
        const qsizetype length = frameLengthAt(rx, at);
        // A frame where the answer must start is waited for to its end.
        if (at == first && (length == 0 || at + length > rx.size()))
            return {};
        if (length <= 0 || at + length > rx.size())
            continue;
        const auto *frame = reinterpret_cast<const uint8_t *>(rx.constData() + at);
        if (at == first || crcMatches(frame, length))
            return {at, length, rx.mid(at, length) == request};
    }
    return {};
}

QByteArray buildRtuRequest(const ChannelSlot &slot)
{
    const uint16_t check = uint16_t(slot.requestCheck);
    QByteArray request = requestBody(slot);
    request += char(check & 0xFF);
    request += char(check >> 8);
    return request;
}

ParseResult parseRtuResponse(const ChannelSlot &slot, const QByteArray &rx)
{
    const uint8_t *frame = reinterpret_cast<const uint8_t *>(rx.constData());
    qsizetype length = rx.size();
    // Two-wire adapters hand the request back in front of the answer, or in
    // front of an exception answer, which is as long as the very answer of a
    // four-register value: the echo tells them apart.
    const qsizetype sent = requestLength(slot);
    const bool echoedException = length == sent + ExceptionLength &&
                                 (length != qsizetype(slot.responseLength) || startsWithRequest(slot, rx));
    if (length >= sent && (length == qsizetype(slot.responseLength) + sent || echoedException)) {
        frame += sent;
        length -= sent;
    }

    switch (length) {
    case 5: // slave, function + 128, exception code, CRC (Application Protocol V1.1b3, 7)
        return judgeSerialException(slot, crcMatches(frame, length), frame[1] == functionCode(slot.function) + 128,
                                    frame[2]);
    case 6:
    case 7:
    case 8:
    case 9:
    case 13:
        return judgeSerialAnswer(
            slot, crcMatches(frame, length),
            [&](ParseResult &answer) { return takeAnswer(slot, frame, length, answer); });
    default: {
        ParseResult timedOut = serialTimeout(slot);
        // The write dialog reports its own failure.
        if (slot.channelName == QLatin1String("WRITE"))
            timedOut.message.clear();
        return timedOut;
    }
    }
}
