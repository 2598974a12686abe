#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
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
    // Per row: date and time in days since 30 Dec 1899.
    std::vector<double> x;
    // Per value column, per row: the value, Gap, or none where the column has no point.
    std::vector<std::vector<std::optional<double>>> values;
    static constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
    // Why the table cannot be read; it then holds no rows.
    QString error;

    int rowCount() const { return int(x.size()); }
    bool ok() const { return error.isEmpty(); }
};

// Reads the file a piece of whole lines at a time, never its whole text at once.
CsvTable readCsvTable(const QString &path);
CsvTable parseCsvTable(const QString &text);

// The leading decimal number of a text ("." as separator), 0 when it has none.
double leadingNumber(QStringView text);
