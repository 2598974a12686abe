/*
 * Passes port and communication messages on to writeJournal(), holding back repeated communication
 * messages. The table of shown texts is read and changed under the lock, while the line itself is
 * written after its release.
 */
#include "tools/kestrova-logger/JournalReport.h"

#include "tools/kestrova-logger/JournalLine.h"

#include <QMutexLocker>

JournalReport::JournalReport()
{
    clock.start();
}

void JournalReport::showChannelValue(const QString &, const QString &)
{
}

void JournalReport::feedChartPoint(const QString &, ChannelPosition, const Sample &)
{
}

void JournalReport::showPortConnection(const QString &, bool connected, const QString &message)
{
    writeJournal(connected ? JournalLevel::Notice : JournalLevel::Error, message);
}

void JournalReport::showCommMessage(const QString &text)
{
    if (text.isEmpty())
        return;
    QString line = text;
    {
        QMutexLocker locker(&lock);
        const qint64 now = clock.elapsed();
        auto it = shown.find(text);
        // Example: a text written at 0 s that comes again at 1 s and 2 s is only counted; at 60 s
        // it is written with "(2 more times since)", and the count starts again at 0.
        if (it != shown.end() && now - it->atMs < RepeatPauseMs) {
            ++it->repeats;
            return;
        }
        if (it != shown.end() && it->repeats > 0)
            line += QStringLiteral(" (%1 more times since)").arg(it->repeats);
        shown.insert(text, {now, 0});
        // Texts not seen for a long time are forgotten.
        if (shown.size() > 4096)
            shown.removeIf([now](const auto &entry) { return now - entry.value().atMs >= RepeatPauseMs; });
    }
    writeJournal(JournalLevel::Warning, line);
}
