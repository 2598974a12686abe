#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"

#include <cstdint>
#include <functional>

// The judgement the serial framings (RTU and ASCII) share once an answer's
// length is known.

// An exception answer: ExceptionChecksumError with "CHECKSUM ERROR" when its
// check fails, else Exception when it answers the slot's function and
// OtherException when not, with the text of its code.
ParseResult judgeSerialException(const ChannelSlot &slot, bool checkMatches, bool answersSlotFunction, uint8_t code);

// A data answer or write echo: ChecksumError with "CHECKSUM ERROR" when its
// check fails, else takeAnswer decodes it into the result; an answer that
// carries nothing for the slot is InvalidAnswer with "INVALID RESPONSE" and
// Raw 0. A taken answer is Good.
ParseResult judgeSerialAnswer(const ChannelSlot &slot, bool checkMatches,
                              const std::function<bool(ParseResult &)> &takeAnswer);

// The answer of no usable length: NoAnswer with "TIMEOUT ERROR".
ParseResult serialTimeout(const ChannelSlot &slot);
