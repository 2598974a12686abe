#pragma once

#include "charts/model/CurvePoints.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <vector>

// A table as spreadsheets save it under a ".csv" name here: TAB-separated
// cells, one row per line. The header row names the columns: time of day,
// date, then one title per value column (up to the first empty cell). Every
// further row is one sample: its time, its date (dd.mm.yyyy, dd/mm/yyyy or
// yyyy-mm-dd) and its values ("." as decimal separator; the leading number of
// a cell counts, a cell without one is 0; "gap" is a gap). An empty or missing
// cell is a curve without a point at that time, but a row without any value is
// a gap in every curve (tables written before "gap" wrote a gap so).
// Refused: more value columns than a chart takes from one file, and rows that
// leave out so many cells that the table would hold more than the text has
// characters.
struct CsvTable {
    QStringList titles;
    // Per value column, its points as a chart keeps them: X the row's date and
    // time in days since 30 Dec 1899, a "gap" cell a gap.
    std::vector<CurvePoints> columns;
    // Why the table cannot be read; it then holds no rows.
    QString error;
    qint64 rows = 0;

    qint64 rowCount() const { return rows; }
    bool ok() const { return error.isEmpty(); }
};

// The rows of a run of a table's lines, read on their own (with the header's
// columns): each column's points, the rows and lines read, and the first line
// that cannot be read, counted from the run's first line, with why.
struct CsvTableRows {
    std::vector<CurvePoints> columns;
    qint64 rows = 0;
    qint64 lines = 0;
    qint64 bytes = 0;
    qint64 badLine = -1;
    QString why;

    bool ok() const { return badLine < 0; }
};

// A table put together from its header line and then its runs of rows in order,
// as one read of all its lines gives it. `sizeBound` is what the whole text
// takes, which the cells of its rows cannot outnumber.
class CsvTableBuild {
public:
    CsvTableBuild(QStringView headerLine, qint64 sizeBound);

    bool ok() const { return table.ok(); }
    int columnCount() const { return int(table.titles.size()); }
    // The rows the table may still take before it is refused as damaged.
    qint64 rowsLeft() const { return mostRows - table.rows; }
    // Adds the run of rows that follows those joined so far, read with at most
    // rowsLeft() rows; false once the table failed.
    bool join(CsvTableRows &&next);
    // The file could not be read: the table holds nothing but why.
    void failRead(const QString &why);
    CsvTable take() { return std::move(table); }

private:
    CsvTable table;
    qint64 mostRows = std::numeric_limits<qint64>::max();
    qint64 lines = 1; // the header's
    qint64 bytes = 0;
    qint64 sizeBound = 0;
};

// The rows of the lines of `file` that start in [from, end) (from a line start
// after the header), a piece of whole lines at a time; at most mostRows rows.
// False in readOk when the file cannot be read.
CsvTableRows readCsvTableRows(QFile &file, qint64 from, qint64 end, int columns, qint64 mostRows, bool &readOk);
// The header line of a table file and where its rows start; false when it cannot be read.
bool readCsvTableHeader(QFile &file, QString &header, qint64 &rowsStart);

CsvTable parseCsvTable(const QString &text);

// The leading decimal number of a text ("." as separator), 0 when it has none.
double leadingNumber(QStringView text);
