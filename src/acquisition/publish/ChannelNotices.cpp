/*
 * Keeps at most one waiting notice per topic under one lock. `told` outlasts take(), so a topic
 * gets no second notice until clear(), while waitingFlag mirrors whether `waiting` holds anything.
 */
#include "acquisition/publish/ChannelNotices.h"

#include <QMutexLocker>

bool ChannelNotices::add(const QByteArray &valueTopic, const QString &text)
{
    QMutexLocker guard(&lock);
    if (told.contains(valueTopic))
        return false;
    told.insert(valueTopic);
    waiting.insert(valueTopic, text);
    waitingFlag.store(true, std::memory_order_release);
    return true;
}

std::optional<QString> ChannelNotices::take(const QByteArray &valueTopic)
{
    if (!anyWaiting())
        return std::nullopt;
    QMutexLocker guard(&lock);
    const auto found = waiting.constFind(valueTopic);
    if (found == waiting.constEnd())
        return std::nullopt;
    // Copied before the erase, which destroys the entry that `found` points at.
    const QString text = *found;
    waiting.erase(found);
    waitingFlag.store(!waiting.isEmpty(), std::memory_order_release);
    return text;
}

void ChannelNotices::clear()
{
    QMutexLocker guard(&lock);
    waiting.clear();
    told.clear();
    waitingFlag.store(false, std::memory_order_release);
}
