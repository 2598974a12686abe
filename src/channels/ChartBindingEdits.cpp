#include "channels/ChartBindingEdits.h"

#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/ChannelFile.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"

#include <QFileInfo>

#include <algorithm>

bool isDrawnIn(const ChartBindingList &bindings, ChannelPosition window)
{
    return std::any_of(bindings.begin(), bindings.end(),
                       [&](const ChartBinding &binding) { return binding.window == window; });
}

void removeBindingsTo(ChannelSlot &slot, ChannelPosition window)
{
    ChartBindingList bindings = slot.chartBindings();
    if (bindings.removeIf([&](const ChartBinding &binding) { return binding.window == window; }) > 0)
        slot.setChartBindings(bindings);
}

void removeSeriesTitled(GraphWindow *window, const QString &title)
{
    if (!window)
        return;
    ChartModel *model = window->chartModel();
    while (ChartSeries *series = model->findSeriesByTitle(title))
        model->removeSeries(series);
}

void changeSeriesList(const QString &channelName, const std::function<bool(QStringList &)> &change)
{
    const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName);
    if (!path || !QFileInfo::exists(*path))
        return;
    QStringList names;
    readListKey(*path, ChannelSeriesKey, names);
    if (change(names))
        writeListKey(*path, ChannelSeriesKey, names);
}
