/*
 * Hands each text to writeJournal() and returns without waiting for anybody; the caption only
 * picks the level in show() and is not written itself.
 */
#include "tools/kestrova-logger/JournalSeam.h"

#include "tools/kestrova-logger/JournalLine.h"

void JournalSeam::show(const QString &caption, const QString &text)
{
    writeJournal(caption == QLatin1String("Error") ? JournalLevel::Error : JournalLevel::Warning, text);
}

bool JournalSeam::ask(const QString &, const QString &text)
{
    writeJournal(JournalLevel::Notice, text + QStringLiteral(" (answered No: nobody is there to answer)"));
    return false;
}
