#pragma once

#include "charts/model/ChartSeries.h"

#include <QString>

#include <cstdint>
#include <vector>

class ChartModel;

// A curve read from a file, held apart from any chart until the whole file
// has been read, so a file that fails half way changes nothing.
struct SeriesData {
    QString title;
    uint32_t colour = 0;
    bool visible = true;
    // X values are date-times in days; otherwise plain numbers (an untimed log).
    bool xIsDateTime = true;
    // A small circle at every point besides the line.
    bool pointMarkers = false;
    // Each value holds until the next point (a coil): drawn as steps.
    bool drawnAsSteps = false;
    std::vector<ChartPoint> points;
};

// Adds the curves to the model after its own, in order, announced as one change.
void appendSeries(ChartModel &model, const std::vector<SeriesData> &series);
