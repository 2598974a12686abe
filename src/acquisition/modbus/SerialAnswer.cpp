/*
 * Turns what a serial framing has established about an answer into a ParseResult. The check comes
 * first, so neither an exception code nor the takeAnswer callback is used for a frame that failed
 * it.
 */
#include "acquisition/modbus/SerialAnswer.h"

#include "acquisition/modbus/ExceptionText.h"

namespace {

// Leaves raw at 0 and writeConfirmed false, which the refusing judgements rely on.
ParseResult judged(const ChannelSlot &slot, ParseStatus status, const QString &message)
{
    ParseResult result;
    result.type = slot.ioType;
    result.status = status;
    result.message = message;
    return result;
}

} // namespace

ParseResult judgeSerialException(const ChannelSlot &slot, bool checkMatches, bool answersSlotFunction, uint8_t code)
{
    if (!checkMatches)
        return judged(slot, ParseStatus::ExceptionChecksumError, QStringLiteral("CHECKSUM ERROR"));
    if (answersSlotFunction)
        return judged(slot, ParseStatus::Exception, exceptionText(code));
    // An exception code of 2 for another function reads "ERROR CODE 2".
    return judged(slot, ParseStatus::OtherException,
                  exceptionFromCode(code) == ModbusException::Acknowledge
                      ? QStringLiteral("ACKNOWLEDGE")
                      : QStringLiteral("ERROR CODE ") + QString::number(code));
}

ParseResult judgeSerialAnswer(const ChannelSlot &slot, bool checkMatches,
                              const std::function<bool(ParseResult &)> &takeAnswer)
{
    if (!checkMatches)
        return judged(slot, ParseStatus::ChecksumError, QStringLiteral("CHECKSUM ERROR"));
    ParseResult result = judged(slot, ParseStatus::Good, QString());
    // The callback may have written to result before it returned false, so a fresh judgement is
    // returned in its place.
    if (!takeAnswer(result))
        return judged(slot, ParseStatus::InvalidAnswer, QStringLiteral("INVALID RESPONSE"));
    return result;
}

ParseResult serialTimeout(const ChannelSlot &slot)
{
    return judged(slot, ParseStatus::NoAnswer, QStringLiteral("TIMEOUT ERROR"));
}
