#pragma once

#include <QColor>
#include <QString>

class ChartView;

// Axis labels and the zoom rectangle: black on a background that is exactly
// white, white on every other.
QColor chartTextColour(const QColor &background);

// Background, grid pens and axis-line pens of both axes, and the text colour that goes with the background.
void applyChartColours(ChartView &view, const QColor &background, const QColor &grid, const QColor &axis);

// Writes BackgroundColor, AxisColor and GridColor, in this order, into an
// existing conf.ini, keeping its other lines. A missing or unwritable file
// stores nothing and gives false with the reason in error.
bool storeChartColours(const QString &confPath, const QColor &background, const QColor &grid, const QColor &axis,
                       QString &error);
