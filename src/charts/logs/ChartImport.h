#pragma once

class ChartView;
struct CsvTable;
struct LoadedLog;

// Puts what the operator opened onto a chart.

// A tab-separated log adds one untitled curve per value column, drawn with
// point markers. A data log file's records join the curve titled with its
// channel name, or start that curve; the first one on a chart whose value axis
// has no caption yet gives the axis its caption and number of decimals. The
// curve breaks where the log went without a reading for more than three of
// its typical steps (CurveBreaks), as a live curve breaks. The log's points
// become the curve's own (an empty curve takes their storage); a run of files is
// best joined first (RunCurve), which gives it room once.
void addLogToChart(ChartView &chart, LoadedLog &&log);
void addLogToChart(ChartView &chart, const LoadedLog &log);

// One curve per value column of the table, titled with its header; the
// table's rows are their points (each column's become its curve's own).
// Curves already on the chart stay.
void addTableToChart(ChartView &chart, CsvTable &&table);
