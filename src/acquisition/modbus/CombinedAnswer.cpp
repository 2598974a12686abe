#include "acquisition/modbus/CombinedAnswer.h"

#include "config/ChannelSettings.h"

namespace {

constexpr uint8_t ExceptionFlag = 0x80;

// The channel's coils or discrete inputs, from bit `first` of the combined data
// on, as its own answer carries them: from bit 0 of its first byte, the bits
// past the last one zero
// (Modbus Application Protocol V1.1b3, 6.1).
QByteArray coilShare(const QByteArray &data, int32_t first, int32_t count)
{
    QByteArray share(answerDataBytes(ModbusFunction::ReadCoils, count), '\0');
    for (int32_t i = 0; i < count; ++i) {
        const int32_t bit = first + i;
        if (uint8_t(data.at(bit / 8)) >> (bit % 8) & 1)
            share[i / 8] = char(uint8_t(share.at(i / 8)) | 1 << (i % 8));
    }
    return share;
}

} // namespace

CombinedAnswer judgeCombinedAnswer(const Framing &framing, const ChannelSlot &request, const QByteArray &rx)
{
    const AnswerPdu unit = framing.answerPdu(request, rx);
    if (unit.status != ParseStatus::Good)
        return {unit.status, {}};
    const QByteArray &pdu = unit.pdu;
    const uint8_t code = functionCode(request.function);
    if (pdu.size() == 2 && uint8_t(pdu.at(0)) == (code | ExceptionFlag))
        return {ParseStatus::Exception, {}};
    if (pdu.size() == 2 && uint8_t(pdu.at(0)) & ExceptionFlag)
        return {ParseStatus::OtherException, {}};
    const int dataBytes = answerDataBytes(request.function, request.quantity);
    if (pdu.size() != 2 + dataBytes || uint8_t(pdu.at(0)) != code || uint8_t(pdu.at(1)) != dataBytes)
        return {ParseStatus::InvalidAnswer, {}};
    return {ParseStatus::Good, pdu.mid(2)};
}

QByteArray channelAnswer(const Framing &framing, const ChannelSlot &channel, const ChannelSlot &request,
                         const QByteArray &data)
{
    // The span the grouping gave the channel.
    const int32_t first = channel.offset - request.offset;
    const int32_t count = quantityForValueType(channel.ioType);
    const QByteArray share = readsBits(channel.function) ? coilShare(data, first, count) : data.mid(2 * first, 2 * count);
    QByteArray pdu;
    pdu += char(functionCode(channel.function));
    pdu += char(share.size());
    pdu += share;
    return framing.answerFrame(channel, pdu);
}

ParseResult channelError(const ChannelSlot &channel, ParseStatus status)
{
    ParseResult result;
    result.type = channel.ioType;
    result.status = status;
    result.message = status == ParseStatus::NoAnswer ? QStringLiteral("TIMEOUT ERROR") : QStringLiteral("CHECKSUM ERROR");
    return result;
}
