/*
 * Sums up damaged lines over several logs and words one note about them, keeping details only of
 * the first log affected.
 */
#include "charts/logs/DamagedLinesTally.h"

#include <QFileInfo>

void DamagedLinesTally::add(const LoadedLog &log)
{
    // Intact logs are not counted, so `files` is the number of files with damage.
    if (log.damagedLines == 0)
        return;
    if (files == 0) {
        first.path = log.path;
        first.damagedLines = log.damagedLines;
        first.firstDamagedLine = log.firstDamagedLine;
    }
    lines += log.damagedLines;
    ++files;
}

QString DamagedLinesTally::note() const
{
    // A single file gets the same wording as a log reported on its own.
    if (files <= 1)
        return damagedLinesNote(first);
    return QStringLiteral("%1 damaged lines of %2 files were left out; the first is line %3 of %4.")
        .arg(lines)
        .arg(files)
        .arg(first.firstDamagedLine)
        .arg(QFileInfo(first.path).fileName());
}
