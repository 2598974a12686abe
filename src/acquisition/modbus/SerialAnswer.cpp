#include "acquisition/modbus/SerialAnswer.h"

namespace {

QString serialExceptionText(uint8_t code)
{
    switch (code) {
    case 1: return QStringLiteral("ILLEGAL FUNCTION");
    case 2: return QStringLiteral("ILLEGAL DATA ADDRESS");
    case 3: return QStringLiteral("ILLEGAL DATA VALUE");
    case 5: return QStringLiteral("ACKNOWLEDGE");
    case 6: return QStringLiteral("SLAVE DEVICE BUSY");
    case 8: return QStringLiteral("MEMORY PARITY ERROR");
    default: return QStringLiteral("EXCEPTION CODE ") + QString::number(code);
    }
}

ParseResult emptyResult(const ChannelSlot &slot)
{
    ParseResult result;
    result.type = slot.ioType;
    return result;
}

} // namespace

ParseResult judgeSerialException(const ChannelSlot &slot, bool checkMatches, bool answersSlotFunction,
                                 uint8_t code, ParseContext &ctx)
{
    ParseResult result = emptyResult(slot);
    ctx.countFailedAnswer();
    if (!checkMatches) {
        result.status = 4;
        ctx.showSlotMessage(slot, QStringLiteral("CHECKSUM ERROR"));
    } else if (answersSlotFunction) {
        result.status = 2;
        ctx.showSlotMessage(slot, serialExceptionText(code));
    } else {
        result.status = 3;
        ctx.showSlotMessage(slot, code == 5 ? QStringLiteral("ACKNOWLEDGE")
                                            : QStringLiteral("ERROR CODE ") + QString::number(code));
    }
    return result;
}

ParseResult judgeSerialAnswer(const ChannelSlot &slot, bool checkMatches,
                              const std::function<bool(ParseResult &)> &takeAnswer, ParseContext &ctx)
{
    ParseResult result = emptyResult(slot);
    if (!checkMatches) {
        ctx.countFailedAnswer();
        ctx.showSlotMessage(slot, QStringLiteral("CHECKSUM ERROR"));
        return result;
    }
    if (!takeAnswer(result)) {
        result.raw = 0;
        ctx.countFailedAnswer();
        ctx.showSlotMessage(slot, QStringLiteral("INVALID RESPONSE"));
        return result;
    }
    result.status = 0;
    ctx.countGoodAnswer();
    return result;
}
