/*
 * Splits a text at its line breaks and writes the trimmed lines to standard error.
 */
#include "tools/kestrova-logger/JournalLine.h"

#include <QStringList>

#include <cstdio>

void writeJournal(JournalLevel level, const QString &text)
{
    const QByteArray prefix = '<' + QByteArray::number(int(level)) + '>';
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Prefix, text and line break go out in one fwrite(), so lines from different threads do
        // not mix.
        const QByteArray bytes = prefix + trimmed.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    }
    std::fflush(stderr);
}
