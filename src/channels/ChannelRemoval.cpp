// Stopping and removing channels, and which graph windows draw which channel.
#include "channels/ChannelController.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelViews.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Bindings are replaced as a whole, so the port's worker never walks a half-changed list.
void removeBindingsTo(ChannelSlot &slot, int q, int r)
{
    ChartBindingList bindings = slot.chartBindings();
    const auto removed = bindings.removeIf([&](const ChartBinding &b) { return b.portIndex == q && b.slotIndex == r; });
    if (removed > 0)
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

// Changes the Series list of a channel's file; a missing file is not made up.
template <typename Change>
void changeSeriesList(const QString &channelName, Change change)
{
    const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName);
    if (!path || !QFileInfo::exists(*path))
        return;
    QStringList names;
    readListKey(*path, ChannelSeriesKey, names);
    if (change(names))
        writeListKey(*path, ChannelSeriesKey, names);
}

} // namespace

void ChannelController::stopLogging()
{
    const int q = dialog.currentPortIndex();
    const int r = dialog.currentSlotIndex();
    if (q < 0 || r < 0)
        return;
    setActive(q, r, false);
    // What the channel logged last must not wait in memory until it runs again.
    writePendingLog(registry.workers[q]->channelSlots[r]);
    dialog.setDialogEditable(true);
}

void ChannelController::removeChannel()
{
    const int q = dialog.currentPortIndex();
    const int r = dialog.currentSlotIndex();
    if (q < 0 || r < 0)
        return;
    const QString channelName = registry.channelNames[q].at(r);
    if (!MessageSeam::current().ask(QStringLiteral("Warning"),
                                     QStringLiteral("Are you sure that you want to remove the following channel: ")
                                         + channelName + QStringLiteral(" ?")))
        return;
    PortWorker &thread = *registry.workers[q];
    thread.closePort();
    removeChannelAt(q, r);
    if (thread.openPort())
        dialog.hide();
}

void ChannelController::removeChannelAt(int q, int r)
{
    PortWorker &thread = *registry.workers[q];
    ChannelSlot &slot = thread.channelSlots[r];
    const QString channelName = slot.channelName;

    setActive(q, r, false);
    // What the channel logged since the last write would be lost with the slot.
    flushPendingLog(slot);

    for (const ChartBinding &binding : slot.chartBindings()) {
        if (binding.portIndex != q || binding.slotIndex != r)
            removeSeriesTitled(views.graphWindow(binding.portIndex, binding.slotIndex), channelName);
    }

    // Every channel drawn in this window forgets it, also one that never fed
    // a point into it; otherwise it would draw into the next channel of this slot.
    for (int port = 0; port < registry.ports.size(); ++port) {
        PortWorker *other = registry.workers[port];
        if (!other)
            continue;
        const ChannelNameList &names = registry.channelNames[port];
        for (int s = 0; s < names.count() && s < PortWorker::SlotCount; ++s) {
            if ((port == q && s == r) || names.at(s).isEmpty())
                continue;
            ChannelSlot &otherSlot = other->channelSlots[s];
            const ChartBindingList bindings = otherSlot.chartBindings();
            const bool drawnHere = std::any_of(bindings.begin(), bindings.end(), [&](const ChartBinding &b) {
                return b.portIndex == q && b.slotIndex == r;
            });
            if (!drawnHere)
                continue;
            changeSeriesList(names.at(s), [&](QStringList &list) { return list.removeOne(channelName); });
            removeBindingsTo(otherSlot, q, r);
        }
    }

    const QString portId = registry.ports.at(q);
    QStringList portChannels;
    if (readListKey(KestrovaPaths::confFile(), portChannelsKey(portId), portChannels) == 0
        && portChannels.removeAll(channelName) > 0)
        writeListKey(KestrovaPaths::confFile(), portChannelsKey(portId), portChannels);

    slot.setChartBindings({});
    if (const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName);
        path && QFileInfo::exists(*path))
        ValueFile::writeKey(*path, ChannelSeriesKey, QString());

    if (const int node = treeNodes.take(q * PortWorker::SlotCount + r))
        views.removeChannelNode(node);
    views.destroyGraphWindow(q, r);
    dialog.startLoggingAction->setEnabled(true);
    dialog.stopLoggingAction->setEnabled(false);
    dialog.removeChartListItems(channelName);
    views.removeChannelRows(channelName);

    registry.channelNames[q].replace(r, QString());
    slot.channelName.clear();

    // A port stays in DEVICES exactly as long as it has a channel.
    const QStringList &left = registry.channelNames[q].list();
    if (std::all_of(left.begin(), left.end(), [](const QString &name) { return name.isEmpty(); }))
        removeFromDevices(portId);
}

void ChannelController::saveChartBindings()
{
    const int q = dialog.currentPortIndex();
    const int r = dialog.currentSlotIndex();
    if (q < 0 || r < 0)
        return;
    const QString channelName = registry.channelNames[q].at(r);
    GraphWindow *window = views.graphWindow(q, r);

    for (QTreeWidgetItem *item : dialog.chartListItems()) {
        if (item->text(0) == channelName)
            continue;
        const ChartBinding other = ChannelDialog::seriesInfoOf(item);
        if (other.portIndex < 0 || other.portIndex >= registry.ports.size() || !registry.workers[other.portIndex]
            || other.slotIndex < 0 || other.slotIndex >= PortWorker::SlotCount)
            continue;
        ChannelSlot &otherSlot = registry.workers[other.portIndex]->channelSlots[other.slotIndex];

        if (item->checkState(0) == Qt::Checked) {
            changeSeriesList(other.title, [&](QStringList &list) {
                if (list.contains(channelName))
                    return false;
                list.append(channelName);
                return true;
            });
            ChartBindingList bindings = otherSlot.chartBindings();
            const ChartBinding binding{other.title, q, r};
            if (!bindings.contains(binding)) {
                bindings.append(binding);
                otherSlot.setChartBindings(bindings);
            }
        } else {
            changeSeriesList(other.title, [&](QStringList &list) { return list.removeAll(channelName) > 0; });
            removeBindingsTo(otherSlot, q, r);
            removeSeriesTitled(window, other.title);
        }
    }
}
