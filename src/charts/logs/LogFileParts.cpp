#include "charts/logs/LogFileParts.h"

#include "charts/logs/DataLogCurve.h"
#include "charts/files/FileLines.h"
#include "charts/model/CurveBreaks.h"
#include "config/NumberText.h"
#include "config/datalog/DataLogFormat.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int FirstDataLine = DataLogHeader::LineCount; // 0-based, after the header
// The header and the first records decide the kind of a file.
constexpr int HeadLines = FirstDataLine + DataLogDecidingRecords;
// The shortest record the writer writes ("1;45000.0000000000;0" and its line end): a
// file is given room for that many records at most, so its points are not copied as they grow.
constexpr qint64 ShortestRecordBytes = 22;
// Files up to this size are read in one piece.
constexpr qint64 WholeReadBytes = qint64(8) << 20;

void markUnreadable(LoadedLog &log, const QString &what, const QFile &file)
{
    log.unreadable = true;
    log.error = what.arg(log.path, file.errorString());
}

// Classifies the file by its first lines; for a data log also takes its header.
// The decimal separator its records are read with, or 0 when they cannot be read.
char takeHead(ReadLogPart &read, QByteArrayView headBytes)
{
    const QStringList head = textLines(QString::fromLocal8Bit(headBytes));
    LogFileReader reader;
    LoadedLog &log = read.log;
    log.kind = reader.classify(head);
    if (log.kind != LogFileReader::Kind::DataLog)
        return 0;
    const DataLogHeader header = DataLogHeader::fromLines(head);
    const std::optional<int> decimals = integerFromText(header.decimalsIndexText);
    if (!decimals) {
        log.error = QStringLiteral("'%1' is not a valid integer value").arg(header.decimalsIndexText);
        return 0;
    }
    log.caption = header.title;
    log.decimals = *decimals;
    LogSeries series;
    series.title = header.channelName;
    series.xIsDateTime = true;
    log.series.push_back(std::move(series));
    read.firstRecord = head.value(FirstDataLine);
    // The writer only uses the locale's one-byte separators ('.' or ',').
    const QChar point = dataLogDecimalPoint(head);
    return point.unicode() > 0x7f ? 0 : char(point.unicode());
}

// Room for the points of `bytes` (at least `atLeast`), at the points per byte of
// the bytes read so far.
void reserveFor(CurvePoints &points, qint64 bytesRead, qint64 bytes, qsizetype atLeast)
{
    const double perByte = double(points.size()) / double(bytesRead);
    const qsizetype expected = qsizetype(perByte * double(bytes));
    points.reserve(std::max(atLeast, expected + expected / 64));
}

// Room for the points of the whole file at once, when `more` points do not fit.
void makeRoom(CurvePoints &points, size_t more, qint64 bytesRead, qint64 fileBytes)
{
    const qsizetype wanted = qsizetype(points.size() + more);
    if (wanted > points.capacity() && bytesRead > 0)
        reserveFor(points, bytesRead, fileBytes, wanted);
}

// The lines of a tab-separated log that start in one part, read a piece of whole
// lines at a time after the file's head. Lines are counted from the part's first
// line; so is the X of a point in a log without timestamps, its line's number.
class TabSeparatedPart {
public:
    TabSeparatedPart(QByteArrayView headBytes, bool fileStart) : fileStart(fileStart)
    {
        reader.classify(textLines(QString::fromLocal8Bit(headBytes)));
        build = reader.startBuild();
    }
    // Whether the file's lines give any point.
    bool wanted() const { return build.ok() && !build.series.empty(); }
    // expectedBytes: what the part is expected to hold, for the room its curves are given.
    void add(QByteArrayView piece, qint64 expectedBytes)
    {
        if (!wanted() || lines.failed >= 0)
            return;
        forEachTextLine(QString::fromLocal8Bit(piece), [this](QStringView line) {
            const qsizetype index = lines.count++;
            if (fileStart && index == 0 && reader.hasTitleRow())
                return true;
            lines.why = reader.addLine(line, double(index), build);
            if (lines.why.isEmpty())
                return true;
            lines.failed = index;
            build.series.clear();
            return false;
        });
        if (lines.failed >= 0)
            return;
        const bool first = bytes == 0;
        bytes += piece.size();
        if (first && bytes < expectedBytes)
            for (LogSeries &series : build.series)
                reserveFor(series.points, bytes, expectedBytes, qsizetype(series.points.size()));
    }
    void finish(ReadLogPart &read)
    {
        read.recordBytes = bytes;
        if (!build.ok())
            read.log.error = build.error;
        else if (fileStart && lines.failed >= 0)
            read.log.error = LogFileReader::lineError(lines.failed, lines.why);
        read.log.series = std::move(build.series);
        read.tabLines = std::move(lines);
    }

private:
    LogFileReader reader;
    LogFileReader::Build build;
    TabSeparatedLines lines;
    qint64 bytes = 0;
    bool fileStart = true;
};

void readTabSeparatedPart(QFile &file, const LogFilePart &part, QByteArrayView headBytes, ReadLogPart &read)
{
    TabSeparatedPart lines(headBytes, part.begin == 0);
    read.fileBytes = file.size();
    const qint64 from = lines.wanted() ? FileLines::lineStartFrom(file, part.begin) : part.end;
    const qint64 expected = std::min(part.end, read.fileBytes) - from;
    if (from < part.end &&
        !FileLines::read(file, from, part.end, [&](QByteArrayView piece) { lines.add(piece, expected); })) {
        markUnreadable(read.log, QStringLiteral("Cannot read file \"%1\". %2"), file);
        return;
    }
    lines.finish(read);
}

// Adds the next part of a tab-separated log: the first line that cannot be read
// fails the file, numbered in the file.
void joinTabSeparatedPart(ReadLogPart &file, ReadLogPart &&next)
{
    TabSeparatedLines &lines = file.tabLines;
    if (next.tabLines.failed >= 0) {
        file.log.error = LogFileReader::lineError(lines.count + next.tabLines.failed, next.tabLines.why);
        file.log.series.clear();
        return;
    }
    // A part of a file that was changed into another kind meanwhile adds nothing.
    if (next.log.kind != file.log.kind || next.log.series.size() != file.log.series.size())
        return;
    // Without timestamps a point's X is its line's number.
    const double linesBefore = double(lines.count);
    for (size_t column = 0; column < file.log.series.size(); ++column) {
        LogSeries &series = file.log.series[column];
        const CurvePoints &more = next.log.series[column].points;
        makeRoom(series.points, more.size(), file.recordBytes, std::max(file.fileBytes, next.fileBytes));
        if (series.xIsDateTime)
            series.points.append(more);
        else
            for (const QCPGraphData &point : more.stored())
                series.points.append(point.key + linesBefore, point.value);
    }
    lines.count += next.tabLines.count;
    file.recordBytes += next.recordBytes;
}

void addLines(DataLogLines &total, const DataLogLines &more)
{
    if (total.damaged == 0 && more.damaged > 0)
        total.firstDamaged = total.lines + more.firstDamaged;
    total.lines += more.lines;
    total.damaged += more.damaged;
}

void addRecords(ReadLogPart &read, QByteArrayView lines, char point)
{
    addLines(read.lines, DataLogCurve::appendRecords(lines, point, read.points));
    read.recordBytes += lines.size();
}

} // namespace

std::vector<LogFilePart> logFileParts(qint64 size, qint64 partBytes)
{
    std::vector<LogFilePart> parts;
    const qint64 count = partBytes > 0 ? std::max<qint64>(1, size / partBytes) : 1;
    for (qint64 i = 0; i < count; ++i)
        parts.push_back(LogFilePart{i * partBytes, i + 1 == count ? LogFilePart().end : (i + 1) * partBytes});
    return parts;
}

ReadLogPart readLogPart(const QString &path, const LogFilePart &part)
{
    ReadLogPart read;
    read.log.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        markUnreadable(read.log, QStringLiteral("Cannot open file \"%1\". %2"), file);
        return read;
    }
    // A small file is read at once and taken apart in memory.
    if (part.begin == 0 && part.end == LogFilePart().end && file.size() <= WholeReadBytes) {
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            markUnreadable(read.log, QStringLiteral("Cannot read file \"%1\". %2"), file);
            return read;
        }
        return readLogContent(path, content);
    }
    bool ok = false;
    const QByteArray headBytes = FileLines::head(file, HeadLines, ok);
    const char point = takeHead(read, headBytes);
    if (!ok) {
        markUnreadable(read.log, QStringLiteral("Cannot read file \"%1\". %2"), file);
        return read;
    }
    if (read.log.kind != LogFileReader::Kind::DataLog) {
        readTabSeparatedPart(file, part, headBytes, read);
        return read;
    }
    if (!read.log.ok() || point == 0)
        return read;
    const qint64 headerEnd = FileLines::afterLineFeeds(file, FirstDataLine);
    read.fileBytes = file.size() - headerEnd;
    const qint64 from = std::max(headerEnd, FileLines::lineStartFrom(file, part.begin));
    if (from < part.end &&
        !FileLines::read(file, from, part.end, [&](QByteArrayView lines) { addRecords(read, lines, point); }))
        markUnreadable(read.log, QStringLiteral("Cannot read file \"%1\". %2"), file);
    return read;
}

ReadLogPart readLogContent(const QString &path, QByteArrayView content)
{
    ReadLogPart read;
    read.log.path = path;
    const QByteArrayView headBytes = content.first(FileLines::headLength(content, HeadLines, true));
    const char point = takeHead(read, headBytes);
    if (read.log.kind != LogFileReader::Kind::DataLog) {
        TabSeparatedPart lines(headBytes, true);
        read.fileBytes = content.size();
        lines.add(content, content.size());
        lines.finish(read);
        return read;
    }
    if (!read.log.ok() || point == 0)
        return read;
    qsizetype headerEnd = 0;
    for (int line = 0; line < FirstDataLine && headerEnd < content.size(); ++line) {
        const qsizetype feed = content.indexOf('\n', headerEnd);
        headerEnd = feed < 0 ? content.size() : feed + 1;
    }
    read.fileBytes = content.size() - headerEnd;
    read.points.reserve(read.fileBytes / ShortestRecordBytes + 1);
    addRecords(read, content.sliced(headerEnd), point);
    return read;
}

void joinLogPart(ReadLogPart &file, ReadLogPart &&next)
{
    if (!file.log.ok())
        return;
    if (next.log.unreadable) {
        file.log.error = next.log.error;
        file.log.unreadable = true;
        return;
    }
    if (file.log.kind != LogFileReader::Kind::DataLog) {
        joinTabSeparatedPart(file, std::move(next));
        return;
    }
    if (next.points.empty()) {
        addLines(file.lines, next.lines);
        return;
    }
    makeRoom(file.points, next.points.size(), file.recordBytes, file.fileBytes);
    addLines(file.lines, next.lines);
    file.recordBytes += next.recordBytes;
    file.points.append(next.points);
}

LoadedLog finishedLog(ReadLogPart &&file)
{
    LoadedLog log = std::move(file.log);
    if (!log.ok()) {
        log.series.clear();
        return log;
    }
    if (log.kind != LogFileReader::Kind::DataLog)
        return log;
    // A damaged line here and there is left out; a file of nothing but is not a data log.
    if (file.points.empty()) {
        log.error = QStringLiteral("'%1' is not a valid data log record.").arg(file.firstRecord);
        log.series.clear();
        return log;
    }
    log.damagedLines = file.lines.damaged;
    log.firstDamagedLine = file.lines.damaged > 0 ? FirstDataLine + file.lines.firstDamaged + 1 : 0;
    log.longestBridge = CurveBreaks::longestBridge(0, DataLogCurve::typicalStep(file.points));
    DataLogCurve::breakAtOutages(file.points, log.longestBridge);
    log.series.front().points = std::move(file.points);
    return log;
}
