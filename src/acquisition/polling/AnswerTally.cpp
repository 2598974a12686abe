/*
 * Settles what an answer does to writeDone and the error counter; a message of its own overrides a
 * cleared panel.
 */
#include "acquisition/polling/AnswerTally.h"

std::optional<QString> tallyAnswer(ChannelSlot &slot, const Framing &framing, const ParseResult &result,
                                   std::atomic<int> &errorCount)
{
    if (result.writeConfirmed || framing.clearsWriteConfirmation)
        slot.writeDone.store(result.writeConfirmed);

    std::optional<QString> panelText;
    if (result.status == ParseStatus::Good) {
        // fetch_sub returns the count before the subtraction: from 1, the third good answer finds
        // -1, restores 0 and clears the panel.
        if (errorCount.fetch_sub(1) < 0) {
            errorCount.store(0);
            panelText = QString();
        }
    } else if (result.status != ParseStatus::NoAnswer) {
        errorCount.fetch_add(1);
    }
    if (!result.message.isEmpty())
        panelText = slot.channelName + QStringLiteral(" : ") + result.message;
    return panelText;
}
