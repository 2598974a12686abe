#include "charts/files/CsvTable.h"

#include "charts/files/FileLines.h"
#include "charts/model/ImportLimits.h"
#include "config/NumberText.h"
#include "config/TableCellMarks.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>

#include <limits>
#include <optional>

namespace {

constexpr QChar Tab = QLatin1Char('\t');
constexpr int TimeColumn = 0;
constexpr int DateColumn = 1;
constexpr int FirstValueColumn = 2;

std::optional<QDate> dateFromCell(const QString &cell)
{
    for (const QString &format : {QStringLiteral("d.M.yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(cell, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QTime> timeFromCell(const QString &cell)
{
    for (const QString &format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm:ss.zzz"), QStringLiteral("H:mm")}) {
        const QTime time = QTime::fromString(cell, format);
        if (time.isValid())
            return time;
    }
    const QLocale system = QLocale::system();
    for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QTime time = system.toTime(cell, format);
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

std::optional<double> valueOfCell(const QString &cell)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.compare(QLatin1String(TableCellMarks::Gap), Qt::CaseInsensitive) == 0)
        return CsvTable::Gap;
    return leadingNumber(trimmed);
}

// The values of one row, column by column.
void addRowValues(CsvTable &table, const QStringList &cells)
{
    bool anyValue = false;
    for (qsizetype column = 0; column < table.titles.size(); ++column) {
        const std::optional<double> value = valueOfCell(cells.value(FirstValueColumn + column));
        table.values[size_t(column)].push_back(value);
        anyValue = anyValue || value;
    }
    if (anyValue)
        return;
    for (std::vector<std::optional<double>> &column : table.values)
        column.back() = CsvTable::Gap;
}

QString withoutLineEnd(QStringView line)
{
    return (line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line).toString();
}

} // namespace

double leadingNumber(QStringView text)
{
    return realFromText(text.trimmed(), QLatin1Char('.'), NumberSpan::Leading).value_or(0);
}

namespace {

// The rows of a table a line at a time, from its header on. `sizeBound` is what
// the whole text takes, which the cells of its rows cannot outnumber.
class CsvRows {
public:
    explicit CsvRows(qint64 sizeBound) : bound(sizeBound) {}

    // One line without its LF; false once the table failed.
    bool add(QStringView text)
    {
        if (!table.ok())
            return false;
        const qsizetype lineIndex = lines++;
        const QString line = withoutLineEnd(text);
        if (lineIndex == 0)
            return takeHeader(line);
        if (line.trimmed().isEmpty())
            return true;
        const QStringList cells = line.split(Tab);
        const QString timeCell = cells.value(TimeColumn).trimmed();
        const QString dateCell = cells.value(DateColumn).trimmed();
        const std::optional<QTime> time = timeFromCell(timeCell);
        if (!time)
            return fail(lineIndex, QStringLiteral("'%1' is not a valid time.").arg(timeCell));
        const std::optional<QDate> date = dateFromCell(dateCell);
        if (!date)
            return fail(lineIndex,
                        QStringLiteral("'%1' is not a valid date (dd.mm.yyyy, dd/mm/yyyy or yyyy-mm-dd).").arg(dateCell));
        // Cells a row leaves out are gaps, but every cell a table really holds takes a
        // character of the file at least: rows that hold far fewer than the header names
        // would make the chart far larger than the file.
        if (qint64(table.x.size() + 1) * table.titles.size() > bound)
            return fail(lineIndex, QStringLiteral("the rows hold far fewer cells than the %1 columns the header names; "
                                                  "the table is damaged.")
                                       .arg(table.titles.size() + FirstValueColumn));
        table.x.push_back(days(*date, *time));
        addRowValues(table, cells);
        return true;
    }
    void failRead(const QString &why)
    {
        table = CsvTable();
        table.error = why;
    }
    CsvTable take() { return std::move(table); }

private:
    bool takeHeader(const QString &line)
    {
        const QStringList header = line.split(Tab);
        for (int cell = FirstValueColumn; cell < header.size() && !header[cell].isEmpty(); ++cell)
            table.titles.append(header[cell]);
        if (table.titles.size() > MaxImportedSeries) {
            table.error = tooManySeriesText(table.titles.size());
            table.titles.clear();
            return false;
        }
        table.values.resize(size_t(table.titles.size()));
        return true;
    }
    bool fail(qsizetype lineIndex, const QString &why)
    {
        table.x.clear();
        table.values.assign(size_t(table.titles.size()), {});
        table.error = QStringLiteral("Line %1: %2").arg(lineIndex + 1).arg(why);
        return false;
    }

    CsvTable table;
    qsizetype lines = 0;
    qint64 bound = 0;
};

} // namespace

CsvTable parseCsvTable(const QString &text)
{
    CsvRows rows(text.size());
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        if (!rows.add(line))
            break;
    return rows.take();
}

CsvTable readCsvTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        CsvTable table;
        table.error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString());
        return table;
    }
    // Read a piece of whole lines at a time: the table never holds the file's text.
    CsvRows rows(file.size());
    const bool read = FileLines::read(file, 0, std::numeric_limits<qint64>::max(), [&rows](QByteArrayView piece) {
        const QString text = QString::fromLocal8Bit(piece);
        QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
        if (text.endsWith(QLatin1Char('\n')))
            lines.removeLast(); // the piece ends with its last line's end
        for (const QStringView line : lines)
            if (!rows.add(line))
                return;
    });
    if (!read)
        rows.failRead(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return rows.take();
}
