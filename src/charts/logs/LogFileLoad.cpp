/*
 * Turns a stored log, on disk or already in memory, into a LoadedLog by handing what was read
 * straight to finishedLog(), which breaks a data log's curve at outages and fills in its damaged
 * line counts. Text is split in one place, forEachTextLine(), and textLines() collects copies of
 * the lines it hands out. The remaining functions judge a log that is already loaded, and
 * holdsNoLogLine() goes back to the file on disk for that.
 */
#include "charts/logs/LogFileLoad.h"

#include "charts/logs/LogFileParts.h"
#include "config/NumberText.h"
#include "config/datalog/DataLogFormat.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The position after the line end (CR LF, LF or CR) that starts at pos.
qsizetype afterLineEnd(QStringView text, qsizetype pos)
{
    if (pos < text.size() && text[pos] == QLatin1Char('\r'))
        ++pos;
    else if (pos < text.size() && text[pos] == QLatin1Char('\n'))
        return pos + 1;
    // A LF right after a CR belongs to the same line end, so CR LF moves pos by two. After a plain
    // LF the function has already returned, which leaves a second LF to end an empty line of its
    // own.
    if (pos < text.size() && text[pos] == QLatin1Char('\n'))
        ++pos;
    return pos;
}

// The header of a data log and nothing after it (blank lines aside): the file the
// writer opens for the next period before a reading comes. Reads a few lines only.
bool isDataLogHeaderAlone(const QString &path)
{
    constexpr qint64 LongestHeaderLine = 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList lines;
    while (lines.size() <= DataLogHeader::LineCount + 1 && !file.atEnd())
        lines << QString::fromLocal8Bit(file.readLine(LongestHeaderLine)).trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty() && file.atEnd())
        lines.removeLast();
    // A file with more text than the few entries read above is not at its end here, so a long log
    // is turned down without being read through.
    return file.atEnd() && lines.size() == DataLogHeader::LineCount &&
           integerFromText(lines[DataLogHeader::LineCount - 1]).has_value();
}

} // namespace

void forEachTextLine(QStringView text, const std::function<bool(QStringView)> &onLine)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        if (!onLine(text.sliced(start, end - start)))
            return;
        start = afterLineEnd(text, end);
    }
}

QStringList textLines(const QString &text, int maxLines)
{
    QStringList lines;
    // The callback checks the limit only after appending, so without this a limit of 0 would still
    // give one line.
    if (maxLines == 0)
        return lines;
    forEachTextLine(text, [&](QStringView line) {
        lines.append(line.toString());
        return maxLines < 0 || lines.size() < maxLines;
    });
    return lines;
}

LoadedLog loadLogContent(const QString &path, QByteArrayView content)
{
    return finishedLog(readLogContent(path, content));
}

LoadedLog loadLogFile(const QString &path)
{
    return finishedLog(readLogPart(path, LogFilePart{}));
}

bool holdsNoLogLine(const LoadedLog &log)
{
    if (!log.ok() || log.kind == LogFileReader::Kind::DataLog || !log.series.empty())
        return false;
    // The size is asked of the disk again; a file deleted since it was loaded has size 0 and is
    // not reported.
    return QFileInfo(log.path).size() > 0 && !isDataLogHeaderAlone(log.path);
}

QString damagedLinesNote(const LoadedLog &log)
{
    if (log.damagedLines == 0)
        return QString();
    const QString name = QFileInfo(log.path).fileName();
    if (log.damagedLines == 1)
        return QStringLiteral("1 damaged line of %1 was left out: line %2.").arg(name).arg(log.firstDamagedLine);
    return QStringLiteral("%1 damaged lines of %2 were left out; the first is line %3.")
        .arg(log.damagedLines)
        .arg(name)
        .arg(log.firstDamagedLine);
}
