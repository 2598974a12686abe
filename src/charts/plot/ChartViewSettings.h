#pragma once

#include "charts/model/ChartSettings.h"

class ChartView;

// A chart's settings as a chart file keeps them, taken from and put back on a view.
ChartSettings chartSettingsOf(const ChartView &view);
void applyChartSettings(ChartView &view, const ChartSettings &settings);
