#pragma once

#include "TChannelSlot.h"

#include <QString>

#include <atomic>
#include <functional>

// What a response parser may touch besides the slot: the port worker's error
// counter and the status-bar message panel.
struct TParseContext {
    std::atomic<int> *ErrorCount = nullptr;               // the port worker's counter
    std::function<void(const QString &)> ShowCommMessage; // status-panel text ("" clears)

    // Shows "<channel> : <text>" in the panel.
    void ShowSlotMessage(const TChannelSlot &slot, const QString &text) const
    {
        if (ShowCommMessage)
            ShowCommMessage(slot.ChannelName + QStringLiteral(" : ") + text);
    }

    void CountFailedAnswer() const
    {
        if (ErrorCount)
            ErrorCount->fetch_add(1);
    }

    // A good answer counts the error counter down; once it has run below zero
    // the shared panel is cleared, so a message outlives a few good answers.
    void CountGoodAnswer() const
    {
        if (ErrorCount && ErrorCount->fetch_sub(1) < 0) {
            ErrorCount->store(0);
            if (ShowCommMessage)
                ShowCommMessage(QString());
        }
    }
};
