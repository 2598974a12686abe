#include "TcpFraming.h"

#include "FormatValue.h"

namespace {

// MBAP header (transaction id, protocol id, length, unit id; Messaging on TCP/IP
// Implementation Guide V1.0b, 3.1.3), then function and byte count.
constexpr qsizetype FunctionPos = 7;
constexpr qsizetype ByteCountPos = 8;
constexpr qsizetype DataPos = 9;
constexpr qsizetype WriteAnswerLength = 12; // header + function + address + value

QString TcpExceptionText(uint8_t code)
{
    switch (code) {
    case 1: return QStringLiteral("ILLEGAL FUNCTION");
    case 2: return QStringLiteral("ILLEGAL DATA ADDRESS");
    case 3: return QStringLiteral("ILLEGAL DATA VALUE");
    case 4: return QStringLiteral("SERVER DEVICE FAILURE");
    case 5: return QStringLiteral("ACKNOWLEDGE");
    case 6: return QStringLiteral("SERVER DEVICE BUSY");
    case 8: return QStringLiteral("MEMORY PARITY ERROR");
    default: return QString();
    }
}

// Data bytes a normal answer must carry for the slot; 0 when none would do.
int NeededDataBytes(const TChannelSlot &slot)
{
    if (slot.Function == 1)
        return 1;
    if (slot.IOType <= 1)
        return 2;
    if (slot.IOType <= 6)
        return 4;
    return 0;
}

// Takes the value (or the write confirmation) from a normal answer to the
// slot's function; false when it is too short or carries nothing for the slot.
bool TakeAnswer(TChannelSlot &slot, const uint8_t *frame, qsizetype length, ParseResult &result)
{
    if (slot.Function == 6) {
        if (slot.IOType != 7 || length < WriteAnswerLength)
            return false;
        slot.WriteDone.store(true);
        return true;
    }
    const int byteCount = frame[ByteCountPos];
    const int needed = NeededDataBytes(slot);
    if (needed == 0 || byteCount < needed || length < DataPos + byteCount)
        return false;
    const uint8_t *data = frame + DataPos;
    if (slot.Function == 1)
        result.Raw = data[0];
    else if (needed == 2)
        result.Raw = uint32_t(data[0]) << 8 | data[1];
    else
        result.Raw = RegisterPairRaw(slot.IOType, data[0], data[1], data[2], data[3]);
    return true;
}

} // namespace

QByteArray BuildTcpRequest(TChannelSlot &slot)
{
    slot.TransactionId = int32_t(uint32_t(slot.TransactionId) + 1); // wraps instead of overflowing
    const uint16_t transaction = uint16_t(slot.TransactionId);
    const uint16_t offset = uint16_t(slot.Offset);
    const uint16_t quantity = uint16_t(slot.Quantity);
    const char request[] = {char(transaction >> 8), char(transaction), 0, 0, 0, 6,
                            char(slot.SlaveId),     char(slot.Function), char(offset >> 8),
                            char(offset),           char(quantity >> 8), char(quantity)};
    return QByteArray(request, sizeof request);
}

ParseResult ParseTcpResponse(TChannelSlot &slot, QByteArray &rx, TParseContext &ctx)
{
    slot.WriteDone.store(false);
    ParseResult result;
    result.Type = slot.IOType;

    const uint8_t *frame = reinterpret_cast<const uint8_t *>(rx.constData());
    const qsizetype length = rx.size();
    const auto invalid = [&] {
        result.Raw = 0;
        ctx.CountFailedAnswer();
        ctx.ShowSlotMessage(slot, QStringLiteral("INVALID RESPONSE"));
        return result;
    };

    // A short answer, one to an earlier request, or one to another function
    // would otherwise be decoded as a value.
    if (length < DataPos)
        return invalid();
    const uint16_t transaction = uint16_t(frame[0] << 8 | frame[1]);
    if (transaction != uint16_t(slot.TransactionId))
        return invalid();

    const uint8_t function = frame[FunctionPos];
    if (function == slot.Function + 128) {
        ctx.CountFailedAnswer();
        result.Status = 2;
        // Codes outside the table leave the panel as it is.
        const QString text = TcpExceptionText(frame[ByteCountPos]);
        if (!text.isNull())
            ctx.ShowSlotMessage(slot, text);
        return result;
    }
    if (function != slot.Function || !TakeAnswer(slot, frame, length, result))
        return invalid();

    result.Status = 0;
    ctx.CountGoodAnswer();
    return result;
}
