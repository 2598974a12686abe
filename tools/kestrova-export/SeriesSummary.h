#pragma once

#include <QString>
#include <QStringList>

class ChartSeries;

// One line per series for --summary: title, number of points, and the
// minimum, maximum and mean of its values (gaps are not values), separated by
// TAB, "." as decimal point. A series without values leaves the three empty.
QString seriesSummaryLine(const ChartSeries &series);
