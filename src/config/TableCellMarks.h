#pragma once

// The cells that Kestrova's exported tables (a tab-separated log, a ".csv"
// table) write where a curve has no value, and that the Import reads back.
namespace TableCellMarks {

// A gap: a point of the curve without a value, where its line breaks.
inline constexpr char Gap[] = "gap";
// A tab-separated log's cell of a curve that has no point at that row's time
// (a table leaves that cell empty; the log's reader skips empty cells).
inline constexpr char NoPoint[] = "-";
// The first cell of a tab-separated log's title row: "Time", then one title
// per value column. In a log with it, 32767 and -32768 are values, not the
// marks of a missing reading.
inline constexpr char TitleRowStart[] = "Time";

} // namespace TableCellMarks
