/*
 * Picks, applies and saves a chart's colours; the label colour is derived from the background, so
 * only three colours are stored.
 */
#include "charts/plot/ChartColours.h"

#include "charts/plot/ChartView.h"
#include "charts/plot/ColourValue.h"
#include "config/ColourText.h"
#include "config/ConfIni.h"
#include "config/ValueFile.h"

QColor chartTextColour(const QColor &background)
{
    // Alpha plays no part, and one step off white switches the result: 255, 255, 254 gets white
    // text.
    const bool white = background.red() == 255 && background.green() == 255 && background.blue() == 255;
    return white ? QColor(Qt::black) : QColor(Qt::white);
}

void applyChartColours(ChartView &view, const QColor &background, const QColor &grid, const QColor &axis)
{
    // Each setter schedules a replot, but the view merges requests made together into one redraw.
    view.setBackgroundColour(background);
    view.setGridColour(grid);
    view.setAxisColour(axis);
    view.setLabelColour(chartTextColour(background));
}

bool storeChartColours(const QString &confPath, const QColor &background, const QColor &grid, const QColor &axis,
                       QString &error)
{
    ValueFile file;
    // Loading comes first so that the save carries the file's other lines along; error is set only
    // on failure.
    if (!file.load(confPath)) {
        error = QStringLiteral("Cannot open file \"%1\".").arg(confPath);
        return false;
    }
    file.setValue(ChartBackgroundColorKey, colourToText(colourValue(background)));
    file.setValue(ChartAxisColorKey, colourToText(colourValue(axis)));
    file.setValue(ChartGridColorKey, colourToText(colourValue(grid)));
    if (!file.save(confPath)) {
        error = QStringLiteral("Cannot write file \"%1\".").arg(confPath);
        return false;
    }
    return true;
}
