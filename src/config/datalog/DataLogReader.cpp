/*
 * Turns the bytes of a data log into points, and judges from a file's first lines whether it is a
 * data log and which decimal separator it uses. The two checks on first lines share one selection
 * of records. Parsing skips the header, then hands the rest to the line loop in the header file,
 * which calls parseDataLogRecord for each non-blank line and passes good records back through a
 * callback.
 */
#include "config/datalog/DataLogReader.h"

#include "config/NumberText.h"
#include "config/datalog/DataLogFormat.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr char Separator = DataLogFieldSeparator;

// What the writer logs for a floating point reading that is no number.
bool isNoNumber(QByteArrayView value)
{
    return value == "NAN" || value == "INF" || value == "-INF";
}

// The records among the first lines of a file, blank ones aside.
QStringList decidingRecords(const QStringList &firstLines)
{
    QStringList records;
    // Blank lines use up places in this window too: it spans indexes 3 to 11 at most, however few
    // records it yields.
    const qsizetype end = std::min<qsizetype>(firstLines.size(), DataLogHeader::LineCount + DataLogDecidingRecords);
    for (qsizetype i = DataLogHeader::LineCount; i < end; ++i)
        if (!firstLines[i].trimmed().isEmpty())
            records.append(firstLines[i]);
    return records;
}

} // namespace

std::optional<DataLogRecord> parseDataLogRecord(QByteArrayView line, char decimalPoint)
{
    const qsizetype first = line.indexOf(Separator);
    if (first < 0)
        return std::nullopt;
    const qsizetype second = line.indexOf(Separator, first + 1);
    if (second < 0)
        return std::nullopt;
    const QByteArrayView time = line.sliced(first + 1, second - first - 1);
    // The value stays a view into the caller's line, and the returned record carries it on, so the
    // record's text is valid only as long as that buffer.
    QByteArrayView value = line.sliced(second + 1);
    // A field after the value is not the log's own; the record stands without it.
    if (const qsizetype third = value.indexOf(Separator); third >= 0)
        value.truncate(third);
    const std::optional<double> x = realFromText(time, decimalPoint);
    // The NaN is a present value, so a gap passes the test below; only text that gives no number
    // at all leaves y empty and damages the line.
    const std::optional<double> y =
        isNoNumber(value) ? std::numeric_limits<double>::quiet_NaN() : realFromText(value, decimalPoint);
    if (!x || !y)
        return std::nullopt;
    return DataLogRecord{*x, *y, value};
}

bool isDataLogStart(const QStringList &firstLines)
{
    const QStringList records = decidingRecords(firstLines);
    const qsizetype withSeparator = std::count_if(records.begin(), records.end(), [](const QString &record) {
        return record.contains(QLatin1Char(Separator));
    });
    // A strict majority is needed: 5 of 9 records pass (10 > 9), 4 of 8 do not (8 > 8 fails).
    return withSeparator > 0 && 2 * withSeparator > records.size();
}

QChar dataLogDecimalPoint(const QStringList &firstLines)
{
    const QStringList records = decidingRecords(firstLines);
    // Two separators are required because the time is the text between them; a record cut off
    // earlier is passed over for the next one.
    const auto record = std::find_if(records.begin(), records.end(), [](const QString &line) {
        return line.count(QLatin1Char(Separator)) >= 2;
    });
    const QString firstDataLine = record == records.end() ? QString() : *record;
    const qsizetype first = firstDataLine.indexOf(QLatin1Char(Separator));
    const qsizetype second = first < 0 ? -1 : firstDataLine.indexOf(QLatin1Char(Separator), first + 1);
    const QStringView time = second < 0 ? QStringView() : QStringView(firstDataLine).sliced(first + 1, second - first - 1);
    if (time.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    if (time.contains(QLatin1Char('.')))
        return QLatin1Char('.');
    return systemDecimalPoint().at(0);
}

DataLogPoints parseDataLog(QByteArrayView content, QChar decimalPoint, DataLogPoints::Texts texts)
{
    const bool keepTexts = texts == DataLogPoints::Texts::Kept;
    // Points stay empty on the early return below, since a separator outside ASCII could not be
    // matched as a single byte.
    DataLogPoints points;
    // The writer only uses the locale's one-byte separators ('.' or ',').
    if (decimalPoint.unicode() > 0x7f)
        return points;
    const char point = char(decimalPoint.unicode());

    // About 30 bytes per line: reserve once instead of growing line by line.
    const size_t estimate = size_t(content.size() / 28 + 1);
    points.x.reserve(estimate);
    points.y.reserve(estimate);
    if (keepTexts)
        points.valueTexts.reserve(estimate);

    // The records follow the header's lines.
    qsizetype recordsStart = 0;
    // Content with fewer than three lines moves the start to its end, so the slice below is empty
    // and no points result.
    for (int line = 0; line < DataLogHeader::LineCount && recordsStart < content.size(); ++line) {
        const qsizetype end = content.indexOf('\n', recordsStart);
        recordsStart = end < 0 ? content.size() : end + 1;
    }
    const DataLogLines lines = readDataLogRecords(content.sliced(recordsStart), point, [&](const DataLogRecord &record) {
        points.x.push_back(record.time);
        points.y.push_back(record.value);
        // The text is copied into a QString here because the record only views the content, which
        // readDataLogFile drops on return.
        if (keepTexts)
            points.valueTexts.push_back(QString::fromLocal8Bit(record.valueText));
    });
    points.damagedLines = lines.damaged;
    points.firstDamagedLine = lines.damaged > 0 ? DataLogHeader::LineCount + lines.firstDamaged + 1 : 0;
    return points;
}

DataLogPoints readDataLogFile(const QString &path, QChar decimalPoint, DataLogPoints::Texts texts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    return parseDataLog(content, decimalPoint, texts);
}
