#pragma once

#include "acquisition/modbus/ParseContext.h"
#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <cstdint>
#include <functional>

// The bookkeeping the serial framings (RTU and ASCII) share once an answer's
// length is known: the error counter, the panel text and the Status.

// An exception answer: counted as a failure in any case; Status 4 with
// "CHECKSUM ERROR" when its check fails, else Status 2 when it answers the
// slot's function and 3 when not, with the text of its code.
ParseResult judgeSerialException(const ChannelSlot &slot, bool checkMatches, bool answersSlotFunction,
                                 uint8_t code, ParseContext &ctx);

// A data answer or write echo: "CHECKSUM ERROR" when its check fails, else
// takeAnswer decodes it into the result; an answer that carries nothing for
// the slot is "INVALID RESPONSE" with Raw 0. Both count as failures (Status 1);
// a taken answer is Status 0 and counts as good.
ParseResult judgeSerialAnswer(const ChannelSlot &slot, bool checkMatches,
                              const std::function<bool(ParseResult &)> &takeAnswer, ParseContext &ctx);
