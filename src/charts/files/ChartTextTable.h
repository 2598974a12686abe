#pragma once

#include <QByteArray>

class ChartModel;

// The series of a chart as tables the Charts page's Import reads back, one
// row per X value (the X values of all series merged in order):
//  - text: a tab-separated log, each row a time stamp yyyy-mm-dd-hh:mm:ss.zzz
//    and one value per series; a gap, or a series without a point at that
//    time, is written as 32767, the log's mark of a missing reading;
//  - CSV: a header row "Time", "Date" and the series titles, then rows of
//    hh:mm:ss.zzz, dd.mm.yyyy and the values, TAB-separated as the Import
//    expects; a gap or a missing point is an empty cell.
// Numbers use "." as decimal point and read back to the same double.
namespace ChartTextTable {

QByteArray toTabText(const ChartModel &model);
QByteArray toCsv(const ChartModel &model);

} // namespace ChartTextTable
