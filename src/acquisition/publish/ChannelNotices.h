#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <optional>

// Notices of the publisher for the error log of one channel, each told once:
// the publisher adds them under the channel's value topic, the channel's worker
// takes them beside its values. Thread-safe; take() costs one atomic load while
// nothing waits.
class ChannelNotices {
public:
    // Adds a notice unless one was already added for the topic since the last clear().
    // True when it was added.
    bool add(const QByteArray &valueTopic, const QString &text);
    std::optional<QString> take(const QByteArray &valueTopic);
    // Whether any notice waits: one atomic load, for callers that must first work out the topic.
    bool anyWaiting() const { return waitingFlag.load(std::memory_order_acquire); }
    // Forgets what was told (new settings, new topics).
    void clear();

private:
    mutable QMutex lock;
    QHash<QByteArray, QString> waiting;
    QSet<QByteArray> told;
    std::atomic<bool> waitingFlag{false};
};
