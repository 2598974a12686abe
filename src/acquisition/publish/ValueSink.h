#pragma once

#include "config/Sample.h"

#include <QString>

#include <optional>

// Receives every value that reaches a channel's data log and every
// communication error that reaches its error log, beside the logs. Workers call
// it from their own threads, in the middle of a poll: an implementation must
// be thread-safe and must return at once (no network, no disk).
class ValueSink {
public:
    virtual ~ValueSink() = default;

    // The sample as the log takes it (its time the log's sample time).
    virtual void takeValue(const QString &groupName, const QString &channelName, const Sample &sample) = 0;
    // errorTime is the error log's time stamp (local days).
    virtual void takeError(const QString &groupName, const QString &channelName, double errorTime,
                           const QString &message) = 0;
    // What the sink has to tell about the channel's values, once, for the
    // channel's error log (its broker refused them, say); nothing mostly.
    virtual std::optional<QString> takeNotice(const QString &groupName, const QString &channelName)
    {
        Q_UNUSED(groupName);
        Q_UNUSED(channelName);
        return std::nullopt;
    }
};
