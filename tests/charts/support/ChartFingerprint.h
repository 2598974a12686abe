#pragma once

#include <QByteArray>

class ChartModel;

// Every curve of a chart as text, its title and then each point's X and Y as
// their bits (and whether it is a gap), so two charts compare to the bit.
QByteArray chartFingerprint(const ChartModel &model);
