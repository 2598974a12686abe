#include "acquisition/modbus/SerialAnswer.h"

#include "acquisition/modbus/ExceptionText.h"

namespace {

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
        ctx.showSlotMessage(slot, exceptionText(code));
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
