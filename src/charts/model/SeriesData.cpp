/*
 * Copies curves held apart from any chart into new series of a model, inside one
 * beginUpdate/endUpdate pair.
 */
#include "charts/model/SeriesData.h"

#include "charts/model/ChartModel.h"

void appendSeries(ChartModel &model, const std::vector<SeriesData> &series)
{
    model.beginUpdate();
    for (const SeriesData &data : series) {
        ChartSeries *added = model.addSeries(data.title, data.colour);
        added->setVisible(data.visible);
        added->setXIsDateTime(data.xIsDateTime);
        added->setPointMarkers(data.pointMarkers);
        added->setDrawnAsSteps(data.drawnAsSteps);
        // Room for all points is asked for once, before the loop adds them singly.
        added->reserve(int(data.points.size()));
        for (const ChartPoint &point : data.points)
            added->addPoint(point.x, point.y, QString(), point.isNull);
    }
    model.endUpdate();
}
