#include "tests/charts/support/SampleChart.h"

#include <cmath>

SampleChart::SampleChart(int points)
{
    view.resize(800, 500);
    view.setLegendVisible(true);
    ChartSeries *flow = model.addSeries(QStringLiteral("Flow"), 0x0000FF);
    ChartSeries *level = model.addSeries(QStringLiteral("Level"), 0x00FF00);
    for (int i = 0; i < points; ++i) {
        const double x = Start + i / 86400.0;
        flow->addPoint(x, 50 + 40 * std::sin(i * 6.283 / points * 3));
        if (i == points / 2)
            level->addPoint(x, 0, QString(), true);
        else
            level->addPoint(x, 100.0 * i / points);
    }
}
