#include "acquisition/modbus/AsciiFraming.h"

#include "acquisition/modbus/AnswerSpan.h"
#include "acquisition/modbus/FormatValue.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/modbus/SerialAnswer.h"

namespace {

// Modbus over Serial Line V1.02, 2.5.2.1 (ASCII framing) and 2.5.2.2 (LRC).
constexpr qsizetype ExceptionLength = 11;

// ":", two digits a byte of the body and of the LRC, CR LF.
qsizetype requestLength(const ChannelSlot &slot)
{
    return 1 + 2 * requestBody(slot).size() + 2 + 2;
}

void appendHex(QByteArray &frame, uint32_t value, int digitCount)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digitCount - 1); shift >= 0; shift -= 4)
        frame += Digits[(value >> shift) & 0xF];
}

// An answer after its hex digits were turned into their values 0 to 15.
// Characters that are not upper-case hex digits keep their codes and so
// spoil the check or the value rather than being guessed at.
class AsciiFrame {
public:
    explicit AsciiFrame(QByteArray characters) : chars(std::move(characters))
    {
        for (qsizetype i = 1; i <= chars.size() - 3; ++i) {
            const char c = chars[i];
            if (c >= '0' && c <= '9')
                chars[i] = char(c - '0');
            else if (c >= 'A' && c <= 'F')
                chars[i] = char(c - 'A' + 10);
        }
    }

    qsizetype length() const { return chars.size(); }
    uint8_t digit(qsizetype pos) const { return uint8_t(chars[pos]); }
    uint8_t byteAt(qsizetype pos) const { return uint8_t(digit(pos) * 16 + digit(pos + 1)); }

    // The LRC over the byte pairs from position 1 up to the LRC field, against
    // the two digits before CR LF.
    bool lrcMatches() const
    {
        const qsizetype byteCount = (length() - 1) / 2 - 2;
        uint8_t sum = 0;
        for (qsizetype i = 0; i < byteCount; ++i)
            sum = uint8_t(sum + byteAt(1 + 2 * i));
        return uint8_t(-sum) == byteAt(length() - 4);
    }

private:
    QByteArray chars;
};

// Takes the value (or the write confirmation) from a checked answer; false
// when the answer carries nothing for this slot.
bool takeAnswer(const ChannelSlot &slot, const AsciiFrame &frame, ParseResult &result)
{
    if (isWriteFunction(slot.function)) { // a write's answer: function, address, value or count
        const uint8_t answer[5] = {frame.byteAt(3), frame.byteAt(5), frame.byteAt(7), frame.byteAt(9),
                                   frame.byteAt(11)};
        if (frame.length() != 17 || !repeatsWriteRequest(slot, answer))
            return false;
        result.writeConfirmed = true;
        return true;
    }
    if (readsBits(slot.function)) {
        if (frame.length() != 13) // one byte of bits
            return false;
        result.raw = frame.byteAt(7);
        return true;
    }
    // ":", slave, function, byte count, four digits per register, LRC, CR LF
    const int count = registerCount(slot.ioType);
    if (slot.ioType == ValueType::RegisterWrite || frame.length() != 11 + 4 * count)
        return false;
    uint8_t data[8];
    for (int i = 0; i < 2 * count; ++i)
        data[i] = frame.byteAt(7 + 2 * i);
    result.raw = registersRaw(slot.ioType, slot.byteSwap, data);
    return true;
}

// The function's two hex digits of a request; a write's answer repeats the request.
bool answerRepeatsRequest(const QByteArray &request)
{
    const QByteArray function = request.mid(3, 2);
    return function == "05" || function == "06" || function == "0F" || function == "10";
}

} // namespace

AnswerSpan findAsciiAnswer(const QByteArray &request, const QByteArray &rx)
{
    bool unsure = false;
    qsizetype from = answerStartAfterEcho(request, rx, answerRepeatsRequest(request), unsure);
    if (unsure)
        return {};
    // A frame runs from its ":" to CR LF; a ":" starts a frame afresh, so what
    // came before the last ":" ahead of the CR LF is passed over.
    for (;;) {
        const qsizetype end = rx.indexOf("\r\n", from);
        if (end < 0)
            return {};
        const qsizetype start = rx.lastIndexOf(':', end);
        if (start >= from) {
            const qsizetype length = end + 2 - start;
            return {start, length, rx.mid(start, length) == request};
        }
        from = end + 2;
    }
}

QByteArray buildAsciiRequest(const ChannelSlot &slot)
{
    QByteArray request;
    request.reserve(requestLength(slot));
    request += ':';
    for (const char byte : requestBody(slot))
        appendHex(request, uint8_t(byte), 2);
    appendHex(request, uint8_t(slot.requestCheck), 2);
    request += "\r\n";
    return request;
}

ParseResult parseAsciiResponse(const ChannelSlot &slot, const QByteArray &rx)
{
    qsizetype start = 0;
    const qsizetype received = rx.size();
    // Two-wire adapters hand the request back in front of the answer, or in
    // front of an exception answer.
    const qsizetype sent = requestLength(slot);
    if (received >= sent && (received == qsizetype(slot.responseLength) + sent || received == sent + ExceptionLength))
        start = sent;
    const AsciiFrame frame(rx.mid(start));

    switch (frame.length()) {
    case 11: // ":", slave, function + 0x80, exception code, LRC, CR LF
        return judgeSerialException(slot, frame.lrcMatches(), frame.byteAt(3) == functionCode(slot.function) + 0x80,
                                    frame.byteAt(5));
    case 13:
    case 15:
    case 17:
    case 19:
    case 27:
        return judgeSerialAnswer(
            slot, frame.lrcMatches(), [&](ParseResult &answer) { return takeAnswer(slot, frame, answer); });
    default:
        return serialTimeout(slot);
    }
}
