#pragma once

#include "config/ProtocolWords.h"

#include <QString>

#include <cstdint>

// How a framing judged an answer.
enum class ParseStatus {
    Good,                   // a value, or the confirmation of a write
    NoAnswer,               // nothing of a usable length arrived
    ChecksumError,          // a data answer whose check failed
    InvalidAnswer,          // a checked answer that carries nothing for the slot
    Exception,              // the slave refused the slot's function
    OtherException,         // an exception answer with another function code
    ExceptionChecksumError, // an exception answer whose check failed
};

// What a framing's parser returns: the status, the raw register content of a
// good answer (0 otherwise), the slot's value type, whether a write was
// confirmed, and the text the status bar shows for the answer (without the
// channel name; empty when there is nothing to tell).
struct ParseResult {
    uint64_t raw = 0;
    ValueType type = ValueType::S16;
    ParseStatus status = ParseStatus::NoAnswer;
    bool writeConfirmed = false;
    QString message;
};
