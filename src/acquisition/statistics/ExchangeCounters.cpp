/*
 * Sorts each exchange into one outcome count and adds such counts up, so that one sum can stand
 * for several slaves.
 */
#include "acquisition/statistics/ExchangeCounters.h"

void ExchangeCounters::note(ParseStatus status, uint64_t responseMicros, uint64_t wireTime)
{
    ++requests;
    wireNanoseconds += wireTime;
    switch (status) {
    case ParseStatus::Good: ++answers; break;
    // Returns past the histogram: a time-out has no response time, though its request and wire
    // time are already counted.
    case ParseStatus::NoAnswer: ++timeOuts; return;
    case ParseStatus::ChecksumError:
    case ParseStatus::ExceptionChecksumError: ++checksumErrors; break;
    case ParseStatus::Exception:
    case ParseStatus::OtherException: ++exceptions; break;
    case ParseStatus::InvalidAnswer: ++invalidAnswers; break;
    }
    responseTimes.add(responseMicros);
}

void ExchangeCounters::merge(const ExchangeCounters &other)
{
    requests += other.requests;
    answers += other.answers;
    timeOuts += other.timeOuts;
    checksumErrors += other.checksumErrors;
    exceptions += other.exceptions;
    invalidAnswers += other.invalidAnswers;
    wireNanoseconds += other.wireNanoseconds;
    // Buckets are added, so percentiles of the sum come from the answers of both sides.
    responseTimes.merge(other.responseTimes);
}
