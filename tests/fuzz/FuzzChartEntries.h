#pragma once

#include "tests/fuzz/FuzzTarget.h"

#include <span>

// The Charts page's importers fed with arbitrary files. Whatever the bytes,
// none may crash, hang, trip a sanitizer or allocate far beyond the file's
// size; a file that is refused leaves the chart as it was, and what is taken
// is drawn. They need a QApplication: the libFuzzer programs make one on the
// offscreen platform, the tests have their own.

// A tab-separated log: its lines classified and read into curves, every line
// also split and its fields read as timestamps and numbers.
void fuzzTabLog(QByteArrayView data);
// A file opened as a log (data log file or tab-separated log), put on a chart.
void fuzzLogFile(QByteArrayView data);
// A ".csv" table, put on a chart.
void fuzzCsvTable(QByteArrayView data);
// A ".tee" chart file restored onto a chart with its settings.
void fuzzChartFile(QByteArrayView data);
// A ".xml" chart file added to a chart.
void fuzzChartXml(QByteArrayView data);

std::span<const FuzzTarget> chartFuzzTargets();
