/*
 * Takes a view's look, legend and zoom into a plain ChartSettings value and puts such a value back
 * on a view. Reading takes some values from the plot itself and the others from the view's
 * getters. Applying goes through the view's setters, with the zoom last because its steps depend
 * on their order.
 */
#include "charts/plot/ChartViewSettings.h"

#include "charts/plot/ChartView.h"
#include "charts/plot/ColourValue.h"

#include <qcustomplot.h>

ChartSettings chartSettingsOf(const ChartView &view)
{
    const QCustomPlot &plot = *view.plot();
    const QCPAxis &left = *plot.yAxis;
    ChartSettings settings;
    settings.backgroundColour = colourValue(plot.axisRect()->backgroundBrush().color());
    settings.axisColour = colourValue(left.basePen().color());
    settings.gridColour = colourValue(left.grid()->pen().color());
    settings.labelColour = colourValue(left.tickLabelColor());
    settings.leftAxisTitle = left.label();
    settings.leftAxisDecimals = view.leftAxisDecimals();
    // The step is read only from a fixed-step ticker; with another kind the setting keeps the
    // default it was constructed with.
    if (const auto fixed = left.ticker().dynamicCast<QCPAxisTickerFixed>())
        settings.leftAxisIncrement = fixed->tickStep();
    settings.bottomAxisDateTimeFormat = view.bottomAxisDateTimeFormat();
    // Stores what was asked for: an empty chart shows no legend, yet the wish for one must
    // survive.
    settings.legendVisible = view.legendShown();
    settings.zoom = view.zoomWindow();
    settings.leftAxisAutomatic = view.leftAxisAutomatic();
    settings.bottomAxisAutomatic = view.bottomAxisAutomatic();
    return settings;
}

void applyChartSettings(ChartView &view, const ChartSettings &settings)
{
    view.setBackgroundColour(colourFromValue(settings.backgroundColour));
    view.setAxisColour(colourFromValue(settings.axisColour));
    view.setGridColour(colourFromValue(settings.gridColour));
    view.setLabelColour(colourFromValue(settings.labelColour));
    view.setLeftAxisTitle(settings.leftAxisTitle);
    view.setLeftAxisDecimals(settings.leftAxisDecimals);
    view.setLeftAxisIncrement(settings.leftAxisIncrement);
    // An empty format leaves the view's present one in place.
    if (!settings.bottomAxisDateTimeFormat.isEmpty())
        view.setBottomAxisDateTimeFormat(settings.bottomAxisDateTimeFormat);
    view.setLegendVisible(settings.legendVisible);
    // fitBest makes both axes automatic, so it must come before the windows, each of which
    // switches its own axis to fixed. After it, a fixed left axis would lose its stored window.
    if (settings.leftAxisAutomatic || settings.bottomAxisAutomatic)
        view.fitBest();
    if (!settings.leftAxisAutomatic)
        view.setLeftAxisWindow(settings.zoom.leftMin, settings.zoom.leftMax);
    if (!settings.bottomAxisAutomatic)
        view.setBottomAxisWindow(settings.zoom.bottomMin, settings.zoom.bottomMax);
}
