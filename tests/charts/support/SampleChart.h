#pragma once

#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"

#include <QColor>

// A chart of two curves on black: a red sine ("Flow") and a green ramp
// ("Level"), 500 points each a second apart, with a gap in the ramp.
struct SampleChart {
    static constexpr double Start = 44986.5; // 1 Mar 2023 12:00
    static inline const QColor Red = QColor(255, 0, 0);
    static inline const QColor Green = QColor(0, 255, 0);

    ChartModel model;
    ChartView view{&model};

    explicit SampleChart(int points = 500);
};
