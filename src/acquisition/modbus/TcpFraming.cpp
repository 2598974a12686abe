#include "acquisition/modbus/TcpFraming.h"

#include "acquisition/modbus/ExceptionText.h"
#include "acquisition/modbus/FormatValue.h"
#include "acquisition/modbus/ModbusCheck.h"

namespace {

// MBAP header (transaction id, protocol id, length, unit id; Messaging on TCP/IP
// Implementation Guide V1.0b, 3.1.3), then function and byte count.
constexpr qsizetype FunctionPos = 7;
constexpr qsizetype ByteCountPos = 8;
constexpr qsizetype DataPos = 9;
constexpr qsizetype WriteAnswerLength = 12; // header + function + address + value

// Data bytes a normal answer must carry for the slot; 0 when none would do.
int neededDataBytes(const ChannelSlot &slot)
{
    if (readsBits(slot.function))
        return 1;
    if (isWriteFunction(slot.function))
        return 0;
    return 2 * registerCount(slot.ioType);
}

// Takes the value (or the write confirmation) from a normal answer to the
// slot's function; false when it is too short or carries nothing for the slot.
bool takeAnswer(const ChannelSlot &slot, const uint8_t *frame, qsizetype length, ParseResult &result)
{
    if (isWriteFunction(slot.function)) {
        if (length < WriteAnswerLength || !repeatsWriteRequest(slot, frame + FunctionPos))
            return false;
        result.writeConfirmed = true;
        return true;
    }
    const int byteCount = frame[ByteCountPos];
    const int needed = neededDataBytes(slot);
    if (needed == 0 || byteCount < needed || length < DataPos + byteCount)
        return false;
    const uint8_t *data = frame + DataPos;
    if (readsBits(slot.function))
        result.raw = data[0];
    else
        result.raw = registersRaw(slot.ioType, slot.byteSwap, data);
    return true;
}

} // namespace

qsizetype tcpAnswerLength(const QByteArray &head)
{
    if (head.size() < TcpHeaderLength)
        return 0;
    const auto byte = [&head](qsizetype i) { return qsizetype(uint8_t(head.at(i))); };
    return TcpHeaderLength + (byte(4) << 8 | byte(5));
}

bool isEarlierTcpAnswer(const QByteArray &head, uint16_t transactionId)
{
    if (head.size() < 4)
        return false;
    const auto word = [&head](qsizetype i) { return uint16_t(uint8_t(head.at(i)) << 8 | uint8_t(head.at(i + 1))); };
    // Protocol id 0 is Modbus; anything else is no answer of ours and left to the parser.
    return word(2) == 0 && word(0) != transactionId;
}

QByteArray buildTcpRequest(ChannelSlot &slot, uint16_t transactionId)
{
    slot.transactionId = transactionId;
    const uint16_t transaction = transactionId;
    // The MBAP header's length counts the unit id and what follows: the request body.
    const QByteArray body = requestBody(slot);
    const uint16_t length = uint16_t(body.size());
    const char header[] = {char(transaction >> 8), char(transaction), 0, 0, char(length >> 8), char(length)};
    return QByteArray(header, sizeof header) + body;
}

ParseResult parseTcpResponse(const ChannelSlot &slot, const QByteArray &rx)
{
    ParseResult result;
    result.type = slot.ioType;

    const uint8_t *frame = reinterpret_cast<const uint8_t *>(rx.constData());
    const qsizetype length = rx.size();
    const auto invalid = [&] {
        ParseResult refused;
        refused.type = slot.ioType;
        refused.status = ParseStatus::InvalidAnswer;
        refused.message = QStringLiteral("INVALID RESPONSE");
        return refused;
    };

    // Nothing, or less than the answer's header announces, came within the time-out.
    if (length < TcpHeaderLength || length < tcpAnswerLength(rx)) {
        result.status = ParseStatus::NoAnswer;
        // The write dialog reports its own failure.
        if (slot.channelName != QLatin1String("WRITE"))
            result.message = QStringLiteral("TIMEOUT ERROR");
        return result;
    }
    // A short answer, one to an earlier request, or one to another function
    // would otherwise be decoded as a value.
    if (length < DataPos)
        return invalid();
    const uint16_t transaction = uint16_t(frame[0] << 8 | frame[1]);
    if (transaction != uint16_t(slot.transactionId))
        return invalid();

    const uint8_t function = frame[FunctionPos];
    const uint8_t slotFunction = functionCode(slot.function);
    if (function == slotFunction + 128) {
        result.status = ParseStatus::Exception;
        result.message = exceptionText(frame[ByteCountPos]);
        return result;
    }
    if (function != slotFunction || !takeAnswer(slot, frame, length, result))
        return invalid();

    result.status = ParseStatus::Good;
    return result;
}
