#include "SerialAnswer.h"

namespace {

QString SerialExceptionText(uint8_t code)
{
    switch (code) {
    case 1: return QStringLiteral("ILLEGAL FUNCTION");
    case 2: return QStringLiteral("ILLEGAL DATA ADDRESS");
    case 3: return QStringLiteral("ILLEGAL DATA VALUE");
    case 5: return QStringLiteral("ACKNOWLEDGE");
    case 6: return QStringLiteral("SLAVE DEVICE BUSY");
    case 8: return QStringLiteral("MEMORY PARITY ERROR");
    default: return QString();
    }
}

ParseResult EmptyResult(const TChannelSlot &slot)
{
    ParseResult result;
    result.Type = slot.IOType;
    return result;
}

} // namespace

ParseResult JudgeSerialException(const TChannelSlot &slot, bool checkMatches, bool answersSlotFunction,
                                 uint8_t code, TParseContext &ctx)
{
    ParseResult result = EmptyResult(slot);
    ctx.CountFailedAnswer();
    if (!checkMatches) {
        result.Status = 4;
        ctx.ShowSlotMessage(slot, QStringLiteral("CHECKSUM ERROR"));
    } else if (answersSlotFunction) {
        result.Status = 2;
        // Codes outside the table leave the panel as it is.
        const QString text = SerialExceptionText(code);
        if (!text.isNull())
            ctx.ShowSlotMessage(slot, text);
    } else {
        result.Status = 3;
        ctx.ShowSlotMessage(slot, code == 5 ? QStringLiteral("ACKNOWLEDGE")
                                            : QStringLiteral("ERROR CODE ") + QString::number(code));
    }
    return result;
}

ParseResult JudgeSerialAnswer(const TChannelSlot &slot, bool checkMatches,
                              const std::function<bool(ParseResult &)> &takeAnswer, TParseContext &ctx)
{
    ParseResult result = EmptyResult(slot);
    if (!checkMatches) {
        ctx.CountFailedAnswer();
        ctx.ShowSlotMessage(slot, QStringLiteral("CHECKSUM ERROR"));
        return result;
    }
    if (!takeAnswer(result)) {
        result.Raw = 0;
        ctx.CountFailedAnswer();
        ctx.ShowSlotMessage(slot, QStringLiteral("INVALID RESPONSE"));
        return result;
    }
    result.Status = 0;
    ctx.CountGoodAnswer();
    return result;
}
