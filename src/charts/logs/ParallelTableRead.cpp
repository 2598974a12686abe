#include "charts/logs/ParallelTableRead.h"

#include "charts/files/FileLines.h"
#include "charts/logs/LogFileParts.h"
#include "charts/logs/OrderedParts.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// The rows of a part, or why the file could not be read.
struct TablePart {
    CsvTableRows rows;
    QString readError;
};

QString fileError(const QString &what, const QString &path, const QFile &file)
{
    return what.arg(path, file.errorString());
}

// The rows of the lines that start in the part, after the header.
TablePart readPart(const QString &path, const LogFilePart &part, qint64 rowsStart, int columns, qint64 mostRows)
{
    TablePart read;
    read.rows.columns.resize(size_t(columns));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        read.readError = fileError(QStringLiteral("Cannot open file \"%1\". %2"), path, file);
        return read;
    }
    const qint64 from = std::max(rowsStart, FileLines::lineStartFrom(file, part.begin));
    if (from >= part.end)
        return read;
    bool readOk = true;
    read.rows = readCsvTableRows(file, from, part.end, columns, mostRows, readOk);
    // A line that cannot be read ends the table before what could not be read after it.
    if (!readOk && read.rows.ok())
        read.readError = fileError(QStringLiteral("Cannot read file \"%1\". %2"), path, file);
    return read;
}

} // namespace

namespace ParallelTableRead {

std::optional<CsvTable> read(const QString &path, const ParallelLogRead::Settings &settings,
                             const std::function<bool()> &stopped)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        CsvTable table;
        table.error = fileError(QStringLiteral("Cannot open file \"%1\". %2"), path, file);
        return table;
    }
    const qint64 size = file.size();
    QString header;
    qint64 rowsStart = 0;
    const bool headerRead = readCsvTableHeader(file, header, rowsStart);
    CsvTableBuild build(header, size);
    if (!headerRead)
        build.failRead(fileError(QStringLiteral("Cannot read file \"%1\". %2"), path, file));
    file.close();
    if (!build.ok())
        return build.take();

    const std::vector<LogFilePart> parts = logFileParts(size, settings.partBytes);
    std::vector<qint64> partBytes;
    for (const LogFilePart &part : parts)
        partBytes.push_back(std::max<qint64>(0, std::min(part.end, size) - part.begin));
    const int columns = build.columnCount();
    // A part is read as if the table had no rows before it; one that holds more than
    // the rows left is read again with that bound, so it is refused at the right line.
    const qint64 mostRows = build.rowsLeft();
    bool cancelled = false;
    const auto readAt = [&](size_t i) { return readPart(path, parts[i], rowsStart, columns, mostRows); };
    const auto take = [&](size_t i, TablePart &&part) {
        if (stopped && stopped()) {
            cancelled = true;
            return false;
        }
        if (part.readError.isEmpty() && part.rows.rows > build.rowsLeft())
            part = readPart(path, parts[i], rowsStart, columns, build.rowsLeft());
        if (!part.readError.isEmpty()) {
            build.failRead(part.readError);
            return false;
        }
        return build.join(std::move(part.rows));
    };
    OrderedParts::read<TablePart>(partBytes, ParallelLogRead::threadsOf(settings), ParallelLogRead::aheadBytes(settings),
                                  readAt, take);
    if (cancelled)
        return std::nullopt;
    return build.take();
}

} // namespace ParallelTableRead
