/*
 * Recognises the layout of a log from its first lines and turns tab-separated lines into one curve
 * per value column. classify() has to come first: it stores the lines and the layout that the
 * const methods rely on. startBuild() then makes the empty curves and addLine() fills them line by
 * line, with the growing result kept in a Build the caller owns. buildSeries() does all of this
 * for the stored lines, while a caller reading in pieces can drive startBuild() and addLine()
 * itself. Data logs are only recognised here, not read.
 */
#include "charts/logs/LogFileReader.h"

#include "charts/model/ImportLimits.h"
#include "config/NumberText.h"
#include "config/datalog/DataLogReader.h"
#include "config/TableCellMarks.h"

#include <QDate>

#include <array>

namespace {

constexpr QChar Tab = QLatin1Char('\t');
// A reading the instrument could not give is logged as one of the 16-bit limits.
constexpr double MissingHigh = 32767;
constexpr double MissingLow = -32768;

bool isMissingReading(double value)
{
    return value == MissingHigh || value == MissingLow;
}

// Reads an unsigned number of at most `width` digits at pos, after white space,
// as the scan format "%Nu" does. False when there is no digit.
bool scanNumber(QStringView text, qsizetype &pos, int width, int &value)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    if (pos < text.size() && text[pos] == QLatin1Char('+'))
        ++pos;
    // Digits beyond width stay unread: "123" with a width of 2 gives 12, and the 3 then fails to
    // match the separator expected next.
    int digits = 0;
    value = 0;
    while (pos < text.size() && digits < width && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool scanLiteral(QStringView text, qsizetype &pos, QChar literal)
{
    if (pos >= text.size() || text[pos] != literal)
        return false;
    ++pos;
    return true;
}

QString fieldText(QStringView field)
{
    constexpr qsizetype Shown = 40;
    return field.size() > Shown ? field.left(Shown).toString() + QStringLiteral("...") : field.toString();
}

} // namespace

// Separators in a row count as one and leading ones are skipped, so two tabs between "a" and "b"
// still give two fields and an empty cell gives none. Fields are appended without clearing the
// list, and they are views that last only as long as text does.
void LogFileReader::splitFields(QStringView text, QChar separator, QList<QStringView> &fields)
{
    qsizetype start = 0;
    while (start < text.size()) {
        if (text[start] == separator) {
            ++start;
            continue;
        }
        const qsizetype end = text.indexOf(separator, start);
        if (end < 0) {
            fields.append(text.sliced(start));
            return;
        }
        fields.append(text.sliced(start, end - start));
        start = end + 1;
    }
}

bool LogFileReader::parseTimestamp(QStringView text, double &time)
{
    // year-month-day-hour:minute:second[.milliseconds]; scanning stops at the first
    // mismatch and the parts after it stay 0, anything after the time is ignored.
    std::array<int, 6> parts{};
    const std::array<QChar, 5> separators = {QLatin1Char('-'), QLatin1Char('-'), QLatin1Char('-'), QLatin1Char(':'),
                                             QLatin1Char(':')};
    qsizetype pos = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && !scanLiteral(text, pos, separators[i - 1]))
            break;
        if (!scanNumber(text, pos, i == 0 ? 4 : 2, parts[i]))
            break;
    }
    const auto [year, month, day, hour, minute, second] = parts;
    // Month and day are left to QDate below: a text that stops after the year has month 0 and is
    // refused, while "2024-3-5" passes as midnight of that day.
    if (year < 1 || year > 9999 || hour >= 24 || minute >= 60 || second >= 60)
        return false;
    // Kestrova's own text export writes milliseconds after the seconds (".250").
    int milliseconds = 0;
    if (pos < text.size() && text[pos] == QLatin1Char('.') && pos + 1 < text.size() && text[pos + 1].isDigit()) {
        ++pos;
        // The first digit counts hundreds, so ".25" gives 2 * 100 + 5 * 10 = 250; digits after the
        // third are ignored.
        for (int scale = 100; scale > 0 && pos < text.size() && text[pos].isDigit(); scale /= 10, ++pos)
            milliseconds += (text[pos].unicode() - '0') * scale;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // Times are days since 1899-12-30 with the time of day as the fraction: "1900-01-01-12:00:00"
    // is 2 days and 43200000 of 86400000 ms, so 2.5.
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    time = double(date.toJulianDay() - dayZero) + ((hour * 3600 + minute * 60 + second) * 1000 + milliseconds) / 86400000.0;
    return true;
}

std::optional<double> LogFileReader::parseNumber(QStringView text)
{
    return realFromText(text.trimmed());
}

LogFileReader::Kind LogFileReader::classify(const QStringList &fileLines)
{
    lines = fileLines;
    titles.clear();
    titleRow = false;
    fields = 0;
    timestamped = false;
    unitColumn = false;
    if (isDataLogStart(lines))
        return Kind::DataLog;

    const QString first = lines.isEmpty() ? QString() : lines.first();
    double firstTime = 0;
    timestamped = parseTimestamp(first, firstTime);
    QList<QStringView> firstFields;
    splitFields(first, Tab, firstFields);
    fields = int(firstFields.size());
    if (!firstFields.isEmpty() && firstFields.first() == QLatin1String(TableCellMarks::TitleRowStart)) {
        // Every further line starts with its time stamp.
        titleRow = true;
        timestamped = true;
        for (qsizetype i = 1; i < firstFields.size(); ++i)
            titles.append(firstFields[i].toString());
        return Kind::TabSeparated;
    }
    unitColumn = firstFields.isEmpty() || !parseNumber(firstFields.last());
    return Kind::TabSeparated;
}

LogFileReader::CellKind LogFileReader::readCell(QStringView field, double &value) const
{
    if (titleRow && field == QLatin1String(TableCellMarks::Gap))
        return CellKind::Gap;
    if (titleRow && field == QLatin1String(TableCellMarks::NoPoint))
        return CellKind::NoPoint;
    const std::optional<double> number = parseNumber(field);
    if (!number)
        return CellKind::NotANumber;
    // The 16-bit limits mean a missing reading only in logs without a title row; with one, gaps
    // have their own mark and 32767 is an ordinary value.
    if (!titleRow && isMissingReading(*number))
        return CellKind::Gap;
    value = *number;
    return CellKind::Value;
}

int LogFileReader::seriesCount() const
{
    if (titleRow)
        return int(titles.size());
    // A first line with a timestamp, two numbers and a unit has 4 fields and gives 4 - 1 - 1 = 2
    // curves. An empty first line gives 0 - 0 - 1 = -1, which startBuild() treats as no curves.
    return fields - (timestamped ? 1 : 0) - (unitColumn ? 1 : 0);
}

LogFileReader::Build LogFileReader::startBuild() const
{
    Build build;
    const int count = seriesCount();
    // Having no value column is not an error: the build stays ok with no series, and
    // holdsNoLogLine() later tells such a file by that.
    if (count <= 0)
        return build;
    if (count > MaxImportedSeries) {
        build.error = tooManySeriesText(count);
        return build;
    }
    build.series.resize(size_t(count));
    for (int column = 0; column < count; ++column) {
        LogSeries &series = build.series[size_t(column)];
        series.title = titles.value(column);
        series.xIsDateTime = timestamped;
    }
    return build;
}

bool LogFileReader::readLine(QStringView line, qsizetype lineIndex, Build &build) const
{
    // After a failed line the series are empty and the error is set, so further calls keep
    // returning false.
    if (build.series.empty() || (titleRow && lineIndex == 0))
        return build.ok();
    const QString why = addLine(line, double(lineIndex), build);
    if (why.isEmpty())
        return true;
    build.series.clear();
    build.error = lineError(lineIndex, why);
    return false;
}

// Returns why the line cannot be read, or an empty string when it was added. A bad cell is found
// only after the cells before it have added their points, so on failure the columns may differ in
// length and the caller must drop the series. lineX is used as X only in a log without timestamps;
// a part read on its own counts from its own first line, and joining shifts the points.
QString LogFileReader::addLine(QStringView line, double lineX, Build &build) const
{
    const int count = int(build.series.size());
    const int firstValueField = timestamped ? 1 : 0;
    QList<QStringView> &lineFields = build.fields;
    lineFields.clear();
    splitFields(line, Tab, lineFields);
    // Extra fields are allowed and never looked at, which is how the unit at the end of a line is
    // passed over.
    if (lineFields.size() < firstValueField + count)
        return QStringLiteral("%1 fields where %2 are needed.").arg(lineFields.size()).arg(firstValueField + count);
    double x = lineX;
    if (timestamped && !parseTimestamp(lineFields[0], x))
        return QStringLiteral("'%1' is not a valid timestamp.").arg(fieldText(lineFields[0]));
    for (int column = 0; column < count; ++column) {
        const QStringView field = lineFields[firstValueField + column];
        double value = 0;
        const CellKind kind = readCell(field, value);
        if (kind == CellKind::NotANumber)
            return QStringLiteral("'%1' is not a valid floating point value.").arg(fieldText(field));
        // A gap still adds a point at this X, flagged as null, to interrupt the curve; a cell
        // marked as no point adds nothing, so columns can end up with different numbers of points.
        if (kind != CellKind::NoPoint)
            build.series[size_t(column)].points.push_back(LogPoint{x, value, kind == CellKind::Gap});
    }
    return QString();
}

QString LogFileReader::lineError(qsizetype lineIndex, const QString &why)
{
    return QStringLiteral("Line %1: %2").arg(lineIndex + 1).arg(why);
}

LogFileReader::Build LogFileReader::buildSeries() const
{
    Build build = startBuild();
    // A line adds at most one point to a curve, so the number of lines is room enough.
    for (LogSeries &series : build.series)
        series.points.reserve(lines.size());
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
        if (!readLine(lines[lineIndex], lineIndex, build))
            break;
    return build;
}
