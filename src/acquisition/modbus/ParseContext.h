#pragma once

#include "acquisition/polling/ChannelSlot.h"

#include <QString>

#include <atomic>
#include <functional>

// What a response parser may touch besides the slot: the port worker's error
// counter and the status-bar message panel.
struct ParseContext {
    std::atomic<int> *errorCount = nullptr;               // the port worker's counter
    std::function<void(const QString &)> showCommMessage; // status-panel text ("" clears)

    // Shows "<channel> : <text>" in the panel.
    void showSlotMessage(const ChannelSlot &slot, const QString &text) const
    {
        if (showCommMessage)
            showCommMessage(slot.channelName + QStringLiteral(" : ") + text);
    }

    void countFailedAnswer() const
    {
        if (errorCount)
            errorCount->fetch_add(1);
    }

    // A good answer counts the error counter down; once it has run below zero
    // the shared panel is cleared, so a message outlives a few good answers.
    void countGoodAnswer() const
    {
        if (errorCount && errorCount->fetch_sub(1) < 0) {
            errorCount->store(0);
            if (showCommMessage)
                showCommMessage(QString());
        }
    }
};
