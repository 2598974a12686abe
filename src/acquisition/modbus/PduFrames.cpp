/*
 * Cuts the function code and data out of a received frame and wraps such a unit into a frame for a
 * given slot. The serial unpackers first drop an echoed request and then test the check, while the
 * TCP one goes by the announced length and the transaction id. Each builder writes the layout its
 * matching unpacker reads.
 */
#include "acquisition/modbus/PduFrames.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/modbus/TcpFraming.h"

#include <algorithm>

namespace {

// Modbus over Serial Line V1.02, 2.5.1.1 and 2.5.2.1: the request frames an
// adapter may echo, and the exception answers (slave, function + 128, code, check).
constexpr qsizetype RtuRequestLength = 8;
constexpr qsizetype RtuExceptionLength = 5;
constexpr qsizetype AsciiRequestLength = 17;
constexpr qsizetype AsciiExceptionLength = 11;
// MBAP header (Messaging on TCP/IP Implementation Guide V1.0b, 3.1.3): the unit id ends it.
constexpr qsizetype TcpPduPos = 7;

// Reading as unsigned keeps bytes from 0x80 up from being sign-extended in the shifts and ORs
// below; the pointer holds only while the array lives unchanged.
const uint8_t *bytesOf(const QByteArray &frame)
{
    return reinterpret_cast<const uint8_t *>(frame.constData());
}

// Drops an echo of the request in front of an answer of the awaited length or of
// an exception answer (unless that is the awaited length itself).
QByteArray withoutEcho(const QByteArray &rx, qsizetype requestLength, qsizetype answerLength,
                       qsizetype exceptionLength)
{
    // The lengths alone decide. With an awaited RTU answer of 9 bytes, 17 received bytes lose the
    // first 8, and 13 are an echo plus a 5-byte exception; with an awaited length of 13, those 13
    // stay whole.
    const qsizetype length = rx.size();
    if (length == answerLength + requestLength ||
        (length == exceptionLength + requestLength && length != answerLength))
        return rx.mid(requestLength);
    return rx;
}

// A frame whose check failed: an error of the answer when it has the awaited
// length or an exception's, nothing usable otherwise.
AnswerPdu spoiled(qsizetype length, qsizetype answerLength, qsizetype exceptionLength)
{
    if (length == answerLength)
        return {ParseStatus::ChecksumError, {}};
    if (length == exceptionLength)
        return {ParseStatus::ExceptionChecksumError, {}};
    return {ParseStatus::NoAnswer, {}};
}

bool isUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

AnswerPdu rtuAnswerPdu(const ChannelSlot &request, const QByteArray &rx)
{
    const QByteArray frame = withoutEcho(rx, RtuRequestLength, request.responseLength, RtuExceptionLength);
    const qsizetype length = frame.size();
    // This minimum also keeps the indexes of the two CRC bytes inside the frame.
    if (length < RtuExceptionLength)
        return {ParseStatus::NoAnswer, {}};
    const uint8_t *bytes = bytesOf(frame);
    const uint16_t received = uint16_t(bytes[length - 2] | bytes[length - 1] << 8);
    if (crc16(bytes, int(length - 2)) != received)
        return spoiled(length, request.responseLength, RtuExceptionLength);
    // Leaves out the slave id in front and the CRC behind: a 9-byte frame gives a 6-byte unit.
    return {ParseStatus::Good, frame.mid(1, length - 3)};
}

AnswerPdu asciiAnswerPdu(const ChannelSlot &request, const QByteArray &rx)
{
    const QByteArray frame = withoutEcho(rx, AsciiRequestLength, request.responseLength, AsciiExceptionLength);
    const qsizetype length = frame.size();
    // A colon, digit pairs and CR LF always add up to an odd length; the minimum of 11 leaves 8
    // digits, or 4 bytes.
    const bool framed = length >= AsciiExceptionLength && length % 2 == 1 && frame.startsWith(':') &&
                        frame.endsWith("\r\n");
    if (!framed)
        return {ParseStatus::NoAnswer, {}};
    const QByteArray digits = frame.mid(1, length - 3);
    // fromHex skips characters that are no hex digits instead of failing, so the digits are tested
    // here.
    const bool hex = std::all_of(digits.cbegin(), digits.cend(), isUpperHex);
    const QByteArray bytes = QByteArray::fromHex(digits);
    // hex must be tested first, since bad digits could leave bytes empty and back() needs at least
    // one byte.
    if (!hex || lrc(bytesOf(bytes), int(bytes.size() - 1)) != uint8_t(bytes.back()))
        return spoiled(length, request.responseLength, AsciiExceptionLength);
    return {ParseStatus::Good, bytes.mid(1, bytes.size() - 2)};
}

AnswerPdu tcpAnswerPdu(const ChannelSlot &request, const QByteArray &rx)
{
    const qsizetype announced = tcpAnswerLength(rx);
    // The announced length is 0 while the header is incomplete, so the second test alone would let
    // a short head through.
    if (rx.size() < TcpHeaderLength || rx.size() < announced)
        return {ParseStatus::NoAnswer, {}};
    const uint8_t *bytes = bytesOf(rx);
    const uint16_t transaction = uint16_t(bytes[0] << 8 | bytes[1]);
    // A frame announced to end at or before the unit id has no function code.
    if (announced <= TcpPduPos || transaction != uint16_t(request.transactionId))
        return {ParseStatus::InvalidAnswer, {}};
    // Bytes beyond the announced length are left out of the unit.
    return {ParseStatus::Good, rx.mid(TcpPduPos, announced - TcpPduPos)};
}

QByteArray rtuAnswerFrame(const ChannelSlot &slot, const QByteArray &pdu)
{
    QByteArray frame(1, char(slot.slaveId));
    frame += pdu;
    const uint16_t crc = crc16(bytesOf(frame), int(frame.size()));
    frame += char(crc & 0xFF);
    frame += char(crc >> 8);
    return frame;
}

QByteArray asciiAnswerFrame(const ChannelSlot &slot, const QByteArray &pdu)
{
    QByteArray bytes(1, char(slot.slaveId));
    bytes += pdu;
    bytes += char(lrc(bytesOf(bytes), int(bytes.size())));
    // Upper case is needed because asciiAnswerPdu refuses lower-case digits. Slave 1 with the unit
    // 83 02 has the LRC 7A and becomes ":0183027A" and CR LF, 11 characters.
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

QByteArray tcpAnswerFrame(const ChannelSlot &slot, const QByteArray &pdu)
{
    const uint16_t transaction = uint16_t(slot.transactionId);
    // The extra 1 counts the unit id, so a 5-byte unit announces 6.
    const qsizetype length = pdu.size() + 1;
    const char header[] = {char(transaction >> 8), char(transaction), 0, 0, char(length >> 8), char(length),
                           char(slot.slaveId)};
    // The size is passed explicitly because the header contains zero bytes, which would end a C
    // string.
    return QByteArray(header, sizeof header) + pdu;
}
