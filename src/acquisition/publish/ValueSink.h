#pragma once

#include <QString>

// Receives every value that reaches a channel's data log and every
// communication error that reaches its error log, beside the logs. Workers call
// it from their own threads, in the middle of a poll: an implementation must
// be thread-safe and must return at once (no network, no disk).
class ValueSink {
public:
    virtual ~ValueSink() = default;

    // sampleTime is the log's sample time (local days since 30 Dec 1899).
    virtual void takeValue(const QString &groupName, const QString &channelName, double sampleTime,
                           const QString &valueText) = 0;
    // errorTime is the error log's time stamp (local days).
    virtual void takeError(const QString &groupName, const QString &channelName, double errorTime,
                           const QString &message) = 0;
};
