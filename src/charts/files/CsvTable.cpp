#include "charts/files/CsvTable.h"

#include "charts/files/FileLines.h"
#include "charts/model/ImportLimits.h"
#include "config/NumberText.h"
#include "config/TableCellMarks.h"

#include <QDate>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <optional>

namespace {

constexpr QChar Tab = QLatin1Char('\t');
constexpr int TimeColumn = 0;
constexpr int DateColumn = 1;
constexpr int FirstValueColumn = 2;

// The number of `count` ASCII digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    if (at < 0 || at + count > text.size())
        return -1;
    int number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// The usual forms read without the general date and time reader, which takes
// far longer a cell: "d.M.yyyy" or "d/M/yyyy" with two-digit day and month, "yyyy-MM-dd".
std::optional<QDate> usualDate(QStringView cell)
{
    if (cell.size() != 10)
        return std::nullopt;
    int year = -1, month = -1, day = -1;
    const QChar third = cell[2];
    if ((third == QLatin1Char('.') || third == QLatin1Char('/')) && cell[5] == third) {
        day = digitsAt(cell, 0, 2);
        month = digitsAt(cell, 3, 2);
        year = digitsAt(cell, 6, 4);
    } else if (cell[4] == QLatin1Char('-') && cell[7] == QLatin1Char('-')) {
        year = digitsAt(cell, 0, 4);
        month = digitsAt(cell, 5, 2);
        day = digitsAt(cell, 8, 2);
    }
    if (year < 1 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

// "H:mm:ss" with a one- or two-digit hour, and "H:mm:ss.zzz".
std::optional<QTime> usualTime(QStringView cell)
{
    const qsizetype colon = cell.indexOf(QLatin1Char(':'));
    if (colon < 1 || colon > 2 || (cell.size() != colon + 6 && cell.size() != colon + 10) || cell[colon + 3] != QLatin1Char(':'))
        return std::nullopt;
    const int hour = digitsAt(cell, 0, colon);
    const int minute = digitsAt(cell, colon + 1, 2);
    const int second = digitsAt(cell, colon + 4, 2);
    int msec = 0;
    if (cell.size() == colon + 10) {
        if (cell[colon + 6] != QLatin1Char('.'))
            return std::nullopt;
        msec = digitsAt(cell, colon + 7, 3);
    }
    if (hour < 0 || minute < 0 || second < 0 || msec < 0 || !QTime::isValid(hour, minute, second, msec))
        return std::nullopt;
    return QTime(hour, minute, second, msec);
}

std::optional<QDate> dateFromCell(QStringView cell)
{
    if (const std::optional<QDate> usual = usualDate(cell))
        return usual;
    const QString text = cell.toString();
    for (const QString &format : {QStringLiteral("d.M.yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QTime> timeFromCell(QStringView cell, const QLocale &system)
{
    if (const std::optional<QTime> usual = usualTime(cell))
        return usual;
    const QString text = cell.toString();
    for (const QString &format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm:ss.zzz"), QStringLiteral("H:mm")}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QTime time = system.toTime(text, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

double days(QDate date, QTime time)
{
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    return double(date.toJulianDay() - dayZero) + time.msecsSinceStartOfDay() / 86400000.0;
}

// The stored value of a cell (CurvePoints), or none where it is empty.
std::optional<double> valueOfCell(QStringView cell)
{
    const QStringView trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.compare(QLatin1String(TableCellMarks::Gap), Qt::CaseInsensitive) == 0)
        return CurvePoints::gapValue();
    return leadingNumber(trimmed);
}

// Reads rows a line at a time into their columns' points.
class RowReader {
public:
    RowReader(int columns, qint64 mostRows) : limit(mostRows), system(QLocale::system())
    {
        read.columns.resize(size_t(columns));
    }

    // One line without its LF; false once a line could not be read.
    bool add(QStringView text)
    {
        if (!read.ok())
            return false;
        const qint64 lineIndex = read.lines++;
        const QStringView line = text.endsWith(QLatin1Char('\r')) ? text.chopped(1) : text;
        if (line.trimmed().isEmpty())
            return true;
        splitCells(line);
        const QStringView timeCell = cell(TimeColumn).trimmed();
        const QStringView dateCell = cell(DateColumn).trimmed();
        const std::optional<QTime> time = timeFromCell(timeCell, system);
        if (!time)
            return fail(lineIndex, QStringLiteral("'%1' is not a valid time.").arg(timeCell));
        const std::optional<QDate> date = dateFromCell(dateCell);
        if (!date)
            return fail(lineIndex,
                        QStringLiteral("'%1' is not a valid date (dd.mm.yyyy, dd/mm/yyyy or yyyy-mm-dd).").arg(dateCell));
        // Cells a row leaves out are gaps, but every cell a table really holds takes a
        // character of the file at least: rows that hold far fewer than the header names
        // would make the chart far larger than the file.
        if (read.rows >= limit)
            return fail(lineIndex, QStringLiteral("the rows hold far fewer cells than the %1 columns the header names; "
                                                  "the table is damaged.")
                                       .arg(read.columns.size() + FirstValueColumn));
        addValues(days(*date, *time));
        ++read.rows;
        return true;
    }
    // The lines of a piece of whole lines (the last one also without its LF), each
    // turned into text on its own: however the lines are cut into pieces, each reads the same.
    void addPiece(QByteArrayView piece)
    {
        const bool first = read.bytes == 0;
        read.bytes += piece.size();
        for (qsizetype start = 0; start < piece.size();) {
            const qsizetype feed = piece.indexOf('\n', start);
            const qsizetype end = feed < 0 ? piece.size() : feed;
            if (!add(decoded(piece.sliced(start, end - start))))
                return;
            start = end + 1;
        }
        if (first)
            reserveFor(piece.size());
    }
    // The bytes of the lines still to come; room is given for their points once the first piece is read.
    void expectBytes(qint64 bytes) { expected = bytes; }
    CsvTableRows take() { return std::move(read); }

private:
    QStringView decoded(QByteArrayView line)
    {
        text.resize(decoder.requiredSpace(line.size()));
        const QChar *end = decoder.appendToBuffer(text.data(), line);
        return QStringView(text.constData(), end - text.constData());
    }
    void reserveFor(qint64 pieceBytes)
    {
        if (expected <= pieceBytes || pieceBytes <= 0)
            return;
        for (CurvePoints &column : read.columns) {
            const double perByte = double(column.size()) / double(pieceBytes);
            column.reserve(qsizetype(perByte * double(expected) * 1.02) + 16);
        }
    }
    void splitCells(QStringView line)
    {
        cells.clear();
        const qsizetype wanted = FirstValueColumn + qsizetype(read.columns.size());
        qsizetype start = 0;
        while (cells.size() < wanted) {
            const qsizetype tab = line.indexOf(Tab, start);
            cells.append(line.sliced(start, (tab < 0 ? line.size() : tab) - start));
            if (tab < 0)
                break;
            start = tab + 1;
        }
    }
    QStringView cell(qsizetype index) const { return index < cells.size() ? cells[index] : QStringView(); }
    // The row's values, column by column; a row without any is a gap in every column.
    void addValues(double x)
    {
        bool anyValue = false;
        for (size_t column = 0; column < read.columns.size(); ++column) {
            const std::optional<double> value = valueOfCell(cell(FirstValueColumn + qsizetype(column)));
            if (value)
                read.columns[column].append(x, *value);
            anyValue = anyValue || value;
        }
        if (!anyValue)
            for (CurvePoints &column : read.columns)
                column.append(x, CurvePoints::gapValue());
    }
    bool fail(qint64 lineIndex, const QString &why)
    {
        read.badLine = lineIndex;
        read.why = why;
        return false;
    }

    CsvTableRows read;
    QList<QStringView> cells;
    qint64 limit = 0;
    qint64 expected = 0;
    QLocale system;
    // Stateless and keeping a byte order mark: a line reads the same wherever it starts a piece.
    QStringDecoder decoder{QStringDecoder::System, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QString text;
};

} // namespace

double leadingNumber(QStringView text)
{
    return realFromText(text.trimmed(), QLatin1Char('.'), NumberSpan::Leading).value_or(0);
}

CsvTableBuild::CsvTableBuild(QStringView headerLine, qint64 bound) : sizeBound(bound)
{
    const QStringView line = headerLine.endsWith(QLatin1Char('\r')) ? headerLine.chopped(1) : headerLine;
    const QList<QStringView> header = line.split(Tab);
    for (qsizetype cell = FirstValueColumn; cell < header.size() && !header[cell].isEmpty(); ++cell)
        table.titles.append(header[cell].toString());
    if (table.titles.size() > MaxImportedSeries) {
        table.error = tooManySeriesText(table.titles.size());
        table.titles.clear();
        return;
    }
    table.columns.resize(size_t(table.titles.size()));
    // Row r is refused once (r + 1) * columns > sizeBound.
    if (!table.titles.isEmpty())
        mostRows = std::max<qint64>(0, sizeBound) / table.titles.size();
}

bool CsvTableBuild::join(CsvTableRows &&next)
{
    if (!table.ok())
        return false;
    if (!next.ok()) {
        table.rows = 0;
        table.columns.assign(size_t(table.titles.size()), CurvePoints());
        table.error = QStringLiteral("Line %1: %2").arg(lines + next.badLine + 1).arg(next.why);
        return false;
    }
    bytes += next.bytes;
    for (size_t column = 0; column < table.columns.size(); ++column) {
        CurvePoints &points = table.columns[column];
        CurvePoints &more = next.columns[column];
        if (points.empty()) {
            points = std::move(more);
            continue;
        }
        const qsizetype wanted = qsizetype(points.size() + more.size());
        if (wanted > points.capacity() && bytes > 0) {
            // Room for the whole table at once, from how many points its bytes held so far.
            const double perByte = double(wanted) / double(bytes);
            const qsizetype expected = qsizetype(perByte * double(sizeBound));
            points.reserve(std::max(wanted, expected + expected / 64));
        }
        points.append(more);
        more = CurvePoints();
    }
    table.rows += next.rows;
    lines += next.lines;
    return true;
}

void CsvTableBuild::failRead(const QString &why)
{
    table = CsvTable();
    table.error = why;
}

CsvTableRows readCsvTableRows(QFile &file, qint64 from, qint64 end, int columns, qint64 mostRows, bool &readOk)
{
    RowReader rows(columns, mostRows);
    rows.expectBytes(std::min(end, file.size()) - from);
    readOk = FileLines::read(file, from, end, [&rows](QByteArrayView piece) { rows.addPiece(piece); });
    return rows.take();
}

bool readCsvTableHeader(QFile &file, QString &header, qint64 &rowsStart)
{
    rowsStart = FileLines::afterLineFeeds(file, 1);
    if (!file.seek(0))
        return false;
    const QByteArray bytes = file.read(rowsStart);
    if (bytes.size() != rowsStart)
        return false;
    header = QString::fromLocal8Bit(bytes.endsWith('\n') ? bytes.chopped(1) : bytes);
    return true;
}

CsvTable parseCsvTable(const QString &text)
{
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    CsvTableBuild build(lines.front(), text.size());
    if (!build.ok())
        return build.take();
    RowReader rows(build.columnCount(), build.rowsLeft());
    for (qsizetype line = 1; line < lines.size(); ++line)
        if (!rows.add(lines[line]))
            break;
    build.join(rows.take());
    return build.take();
}
