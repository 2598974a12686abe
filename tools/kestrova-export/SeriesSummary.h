#pragma once

#include <QString>
#include <QStringList>

class ChartSeries;

// One line per series for --summary: title, number of values, the minimum,
// maximum and mean of its values, and the number of its gaps (points without
// a value), separated by TAB, "." as decimal point. A series without values
// leaves minimum, maximum and mean empty.
QString seriesSummaryLine(const ChartSeries &series);
