#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/statistics/ResponseTimeHistogram.h"

#include <cstdint>

// What became of the requests sent to one slave (or a whole port): how many went
// out, how each was answered, how long the answers took and how long the
// exchanges kept a serial line busy. One request on the wire counts once,
// however many channels its answer serves.
struct ExchangeCounters {
    uint64_t requests = 0;
    uint64_t answers = 0;        // good answers: a value or a write confirmed
    uint64_t timeOuts = 0;       // nothing of a usable length by the time-out
    uint64_t checksumErrors = 0; // CRC or LRC wrong
    uint64_t exceptions = 0;     // the slave refused the request
    uint64_t invalidAnswers = 0; // checked, but carrying nothing for the request
    uint64_t wireNanoseconds = 0;
    ResponseTimeHistogram responseTimes; // every answer that arrived, good or not

    // Counts one request and its outcome; responseMicros is ignored for a time-out.
    void note(ParseStatus status, uint64_t responseMicros, uint64_t wireTime);
    void merge(const ExchangeCounters &other);
};
