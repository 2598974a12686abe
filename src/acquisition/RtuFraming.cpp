#include "RtuFraming.h"

#include "FormatValue.h"
#include "ModbusCheck.h"
#include "SerialAnswer.h"

namespace {

// Modbus over Serial Line V1.02, 2.5.1.1 (RTU framing) and 2.5.1.2 (CRC, low byte first).
constexpr qsizetype RequestLength = 8;

bool CrcMatches(const uint8_t *frame, qsizetype length)
{
    const uint16_t received = uint16_t(frame[length - 2] | frame[length - 1] << 8);
    return Crc16(frame, int(length - 2)) == received;
}

// Takes the value (or the write confirmation) from a checked answer of 6 to 9
// bytes; false when the answer carries nothing for this slot.
bool TakeAnswer(TChannelSlot &slot, const uint8_t *frame, qsizetype length, ParseResult &result)
{
    switch (length) {
    case 6: // slave, function, byte count, one coil byte, CRC
        if (slot.Function != 1)
            return false;
        result.Raw = frame[3];
        return true;
    case 7: // one register
        if (slot.Function == 1) {
            const uint32_t coils = uint32_t(frame[3]) << 8 | frame[4];
            result.Raw = (coils >> ((16 - slot.Offset) & 31)) & 0xFFFF;
            return true;
        }
        if (slot.IOType > 1)
            return false;
        result.Raw = uint32_t(frame[3]) << 8 | frame[4];
        return true;
    case 8: // echo of a single-register write (Application Protocol V1.1b3, 6.6)
        if (slot.IOType != 7)
            return false;
        slot.WriteDone.store(true);
        return true;
    case 9: // two registers
        if (slot.IOType < 2 || slot.IOType > 6)
            return false;
        result.Raw = RegisterPairRaw(slot.IOType, frame[3], frame[4], frame[5], frame[6]);
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray BuildRtuRequest(const TChannelSlot &slot)
{
    const uint16_t offset = uint16_t(slot.Offset);
    const uint16_t quantity = uint16_t(slot.Quantity);
    const uint16_t check = uint16_t(slot.RequestCheck);
    const char request[RequestLength] = {char(slot.SlaveId),    char(slot.Function), char(offset >> 8),
                                         char(offset),          char(quantity >> 8), char(quantity),
                                         char(check & 0xFF),    char(check >> 8)};
    return QByteArray(request, RequestLength);
}

ParseResult ParseRtuResponse(TChannelSlot &slot, QByteArray &rx, TParseContext &ctx)
{
    slot.WriteDone.store(false);

    const uint8_t *frame = reinterpret_cast<const uint8_t *>(rx.constData());
    qsizetype length = rx.size();
    // Two-wire adapters hand the request back in front of the answer; 13 bytes
    // are that echo followed by an exception answer.
    if (length >= RequestLength && (length == qsizetype(slot.ResponseLength) + RequestLength || length == 13)) {
        frame += RequestLength;
        length -= RequestLength;
    }

    switch (length) {
    case 5: // slave, function + 128, exception code, CRC (Application Protocol V1.1b3, 7)
        return JudgeSerialException(slot, CrcMatches(frame, length), frame[1] == slot.Function + 128,
                                    frame[2], ctx);
    case 6:
    case 7:
    case 8:
    case 9:
        return JudgeSerialAnswer(
            slot, CrcMatches(frame, length),
            [&](ParseResult &answer) { return TakeAnswer(slot, frame, length, answer); }, ctx);
    default: {
        // The write dialog reports its own failure.
        if (slot.ChannelName != QLatin1String("WRITE"))
            ctx.ShowSlotMessage(slot, QStringLiteral("TIMEOUT ERROR"));
        ParseResult timedOut;
        timedOut.Type = slot.IOType;
        return timedOut;
    }
    }
}
