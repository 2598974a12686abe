#pragma once

#include <QString>

class ChartView;

// Reads INPUT onto the chart as the Charts page's Import does: the file name
// decides (".tee" first, then ".txt"/".xls", ".xml", ".csv"). With folders, a
// data log is read with every later file and folder of its run. False with
// a one-line reason in error when nothing usable could be read. Damaged lines
// that were left out of data logs are told in one line in notice (else empty).
bool readChartInput(const QString &path, bool folders, ChartView &chart, QString &error, QString &notice);
