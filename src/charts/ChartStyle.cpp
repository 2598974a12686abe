#include "ChartStyle.h"

#include "TChartView.h"

QColor ColourFromValue(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

double AxisIncrement(int formatIndex)
{
    switch (formatIndex) {
    case 1: return 0.1;
    case 2: return 0.01;
    case 3: return 0.001;
    case 4: return 0.0001;
    default: return 1;
    }
}

void ApplyChartStyle(TChartView &view, uint32_t backgroundColour, uint32_t gridColour, uint32_t axisColour,
                     int formatIndex)
{
    view.SetBackgroundColour(ColourFromValue(backgroundColour));
    view.SetAxisColour(ColourFromValue(axisColour));
    view.SetGridColour(ColourFromValue(gridColour));
    constexpr int kLargestFormatIndex = 6;
    view.SetLeftAxisDecimals(formatIndex >= 0 && formatIndex <= kLargestFormatIndex ? formatIndex : -1);
    view.SetLeftAxisIncrement(AxisIncrement(formatIndex));
    const bool white = (backgroundColour & 0xFFFFFF) == 0xFFFFFF;
    view.SetLabelColour(white ? Qt::black : Qt::white);
}
