#pragma once

#include <QString>

// The most curves one imported file may bring onto a chart. The plot's own
// bookkeeping grows with the square of its curves: a few thousand take
// seconds to draw, tens of thousands minutes, and no one reads such a chart.
constexpr int MaxImportedSeries = 1000;

// Why a file with `count` curves is refused.
inline QString tooManySeriesText(qsizetype count)
{
    return QStringLiteral("The file holds %1 curves; a chart takes at most %2 from one file.")
        .arg(count)
        .arg(MaxImportedSeries);
}
