#pragma once

#include <QByteArray>

class ChartModel;

// The series of a chart as tables the Charts page's Import reads back, one
// row per X value (the X values of all series merged in order):
//  - text: a title row "Time" and the series titles, then rows of a time stamp
//    yyyy-mm-dd-hh:mm:ss.zzz and one cell per series: the value, "gap" for a
//    gap, "-" for a series without a point at that time. The title row tells
//    the Import that 32767 and -32768 are values here, not missing readings;
//  - CSV: a header row "Time", "Date" and the series titles, then rows of
//    hh:mm:ss.zzz, dd.mm.yyyy and the values, TAB-separated as the Import
//    expects; "gap" for a gap, an empty cell for a series without a point there.
// Numbers use "." as decimal point and read back to the same double.
namespace ChartTextTable {

QByteArray toTabText(const ChartModel &model);
QByteArray toCsv(const ChartModel &model);

} // namespace ChartTextTable
