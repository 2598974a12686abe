#include "charts/logs/LogFileLoad.h"

#include "config/NumberText.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogReader.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int FirstDataLine = DataLogHeader::LineCount; // 0-based, after the header

// The position after the line end (CR LF, LF or CR) that starts at pos.
template <typename Text>
qsizetype afterLineEnd(Text text, qsizetype pos)
{
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    else if (pos < text.size() && text[pos] == '\n')
        return pos + 1;
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    return pos;
}

// The bytes of the first `count` lines (with their line ends).
QByteArrayView firstLinesOf(QByteArrayView content, int count)
{
    qsizetype pos = 0;
    for (int line = 0; line < count && pos < content.size(); ++line) {
        while (pos < content.size() && content[pos] != '\n' && content[pos] != '\r')
            ++pos;
        pos = afterLineEnd(content, pos);
    }
    return content.first(pos);
}

void readDataLog(LoadedLog &log, const QStringList &head, QByteArrayView content)
{
    const DataLogHeader header = DataLogHeader::fromLines(head);
    const std::optional<int> decimals = integerFromText(header.decimalsIndexText);
    if (!decimals) {
        log.error = QStringLiteral("'%1' is not a valid integer value").arg(header.decimalsIndexText);
        return;
    }
    log.caption = header.title;
    log.decimals = *decimals;

    const DataLogPoints records =
        parseDataLog(content, dataLogDecimalPoint(head), DataLogPoints::Texts::Dropped);
    // A damaged line here and there is left out; a file of nothing but is not a data log.
    if (records.x.empty()) {
        log.error = QStringLiteral("'%1' is not a valid data log record.").arg(head.value(FirstDataLine));
        return;
    }
    log.damagedLines = records.damagedLines;
    log.firstDamagedLine = records.firstDamagedLine;
    LogSeries series;
    series.title = header.channelName;
    series.xIsDateTime = true;
    series.points.resize(records.x.size());
    for (size_t i = 0; i < records.x.size(); ++i)
        series.points[i] = std::isnan(records.y[i]) ? LogPoint{records.x[i], 0, true}
                                                     : LogPoint{records.x[i], records.y[i], false};
    log.series.push_back(std::move(series));
}

} // namespace

QStringList textLines(const QString &text, int maxLines)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size && (maxLines < 0 || lines.size() < maxLines)) {
        qsizetype end = start;
        while (end < size && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        lines.append(text.sliced(start, end - start));
        start = afterLineEnd(QStringView(text), end);
    }
    return lines;
}

LoadedLog loadLogContent(const QString &path, QByteArrayView content)
{
    LoadedLog log;
    log.path = path;
    // The header and the first records decide the kind; a data log file of a
    // million records is never turned into text as a whole.
    const QStringList head =
        textLines(QString::fromLocal8Bit(firstLinesOf(content, FirstDataLine + DataLogDecidingRecords)));
    LogFileReader reader;
    log.kind = reader.classify(head);
    if (log.kind == LogFileReader::Kind::DataLog) {
        readDataLog(log, head, content);
        return log;
    }
    reader.classify(textLines(QString::fromLocal8Bit(content)));
    LogFileReader::Build build = reader.buildSeries();
    log.error = build.error;
    log.series = std::move(build.series);
    return log;
}

LoadedLog loadLogFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadedLog log;
        log.path = path;
        log.unreadable = true;
        log.error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString());
        return log;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LoadedLog log;
        log.path = path;
        log.unreadable = true;
        log.error = QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString());
        return log;
    }
    return loadLogContent(path, content);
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
