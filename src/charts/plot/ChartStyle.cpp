/*
 * Turns packed colour values and a value-format index into settings of a chart view, with the
 * label colour derived from the background.
 */
#include "charts/plot/ChartStyle.h"

#include "charts/plot/ChartColours.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ColourValue.h"

double axisIncrement(int formatIndex)
{
    switch (formatIndex) {
    case 1: return 0.1;
    case 2: return 0.01;
    case 3: return 0.001;
    case 4: return 0.0001;
    default: return 1;
    }
}

void applyChartStyle(ChartView &view, uint32_t backgroundColour, uint32_t gridColour, uint32_t axisColour,
                     int formatIndex)
{
    view.setBackgroundColour(colourFromValue(backgroundColour));
    view.setAxisColour(colourFromValue(axisColour));
    view.setGridColour(colourFromValue(gridColour));
    constexpr int LargestFormatIndex = 6;
    // Indexes 5 and 6 show that many decimals but get an increment of 1; 7 or a negative index
    // becomes -1, the general format.
    view.setLeftAxisDecimals(formatIndex >= 0 && formatIndex <= LargestFormatIndex ? formatIndex : -1);
    view.setLeftAxisIncrement(axisIncrement(formatIndex));
    view.setLabelColour(chartTextColour(colourFromValue(backgroundColour)));
}
