// Stopping and removing channels, and which graph windows draw which channel.
#include "TChannelController.h"

#include "ConfIni.h"
#include "DataLog.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "TAddNewDeviceForm.h"
#include "TChannelViews.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TGraphForm.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TValueFile.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Bindings are replaced as a whole, so the port's worker never walks a half-changed list.
void RemoveBindingsTo(TChannelSlot &slot, int q, int r)
{
    TSeriesInfoList bindings = slot.chartBindings();
    const auto removed = bindings.removeIf([&](const TSeriesInfo &b) { return b.PortIndex == q && b.SlotIndex == r; });
    if (removed > 0)
        slot.setChartBindings(bindings);
}

void RemoveSeriesTitled(TGraphForm *window, const QString &title)
{
    if (!window)
        return;
    TChartModel *model = window->ChartModel();
    while (TChartSeries *series = model->FindSeriesByTitle(title))
        model->RemoveSeries(series);
}

// Changes the Series list of a channel's file; a missing file is not made up.
template <typename Change>
void ChangeSeriesList(const QString &channelName, Change change)
{
    const std::optional<QString> path = KestrovaPaths::ChannelFilePath(channelName);
    if (!path || !QFileInfo::exists(*path))
        return;
    QStringList names;
    ReadListKey(*path, ChannelSeriesKey, names);
    if (change(names))
        WriteListKey(*path, ChannelSeriesKey, names);
}

} // namespace

void TChannelController::StopChannelClick()
{
    const int q = dialog.CurrentPortIndex();
    const int r = dialog.CurrentSlotIndex();
    if (q < 0 || r < 0)
        return;
    SetActive(q, r, false);
    dialog.SetDialogEditable(true);
}

void TChannelController::DeleteChannelClick()
{
    const int q = dialog.CurrentPortIndex();
    const int r = dialog.CurrentSlotIndex();
    if (q < 0 || r < 0)
        return;
    const QString channelName = registry.ChannelNames[q].at(r);
    if (!TMessageSeam::Current().Ask(QStringLiteral("Warning"),
                                     QStringLiteral("Are you sure that you want to remove the following channel: ")
                                         + channelName + QStringLiteral(" ?")))
        return;
    TSeriThread &thread = *registry.ThreadTable[q];
    thread.ClosePort();
    RemoveChannel(q, r);
    if (thread.OpenPort())
        dialog.hide();
}

void TChannelController::RemoveChannel(int q, int r)
{
    TSeriThread &thread = *registry.ThreadTable[q];
    TChannelSlot &slot = thread.Slots[r];
    const QString channelName = slot.ChannelName;

    SetActive(q, r, false);
    // What the channel logged since the last write would be lost with the slot.
    FlushPendingLog(slot);

    for (const TSeriesInfo &binding : slot.chartBindings()) {
        if (binding.PortIndex != q || binding.SlotIndex != r)
            RemoveSeriesTitled(views.GraphWindow(binding.PortIndex, binding.SlotIndex), channelName);
    }

    // Every channel drawn in this window forgets it, also one that never fed
    // a point into it; otherwise it would draw into the next channel of this slot.
    for (int port = 0; port < registry.PortList.size(); ++port) {
        TSeriThread *other = registry.ThreadTable[port];
        if (!other)
            continue;
        const TChannelNameList &names = registry.ChannelNames[port];
        for (int s = 0; s < names.count() && s < TSeriThread::SlotCount; ++s) {
            if ((port == q && s == r) || names.at(s).isEmpty())
                continue;
            TChannelSlot &otherSlot = other->Slots[s];
            const TSeriesInfoList bindings = otherSlot.chartBindings();
            const bool drawnHere = std::any_of(bindings.begin(), bindings.end(), [&](const TSeriesInfo &b) {
                return b.PortIndex == q && b.SlotIndex == r;
            });
            if (!drawnHere)
                continue;
            ChangeSeriesList(names.at(s), [&](QStringList &list) { return list.removeOne(channelName); });
            RemoveBindingsTo(otherSlot, q, r);
        }
    }

    const QString portId = registry.PortList.at(q);
    QStringList portChannels;
    if (ReadListKey(KestrovaPaths::ConfFile(), PortChannelsKey(portId), portChannels) == 0
        && portChannels.removeAll(channelName) > 0)
        WriteListKey(KestrovaPaths::ConfFile(), PortChannelsKey(portId), portChannels);

    slot.setChartBindings({});
    if (const std::optional<QString> path = KestrovaPaths::ChannelFilePath(channelName);
        path && QFileInfo::exists(*path))
        TValueFile::WriteKey(*path, ChannelSeriesKey, QString());

    if (const int node = treeNodes.take(q * TSeriThread::SlotCount + r))
        views.RemoveChannelNode(node);
    views.DestroyGraphWindow(q, r);
    dialog.StartLogging_Action->setEnabled(true);
    dialog.StopLogging_Action->setEnabled(false);
    dialog.RemoveChartListItems(channelName);
    views.RemoveChannelRows(channelName);

    registry.ChannelNames[q].replace(r, QString());
    slot.ChannelName.clear();

    // A port stays in DEVICES exactly as long as it has a channel.
    const QStringList &left = registry.ChannelNames[q].list();
    if (std::all_of(left.begin(), left.end(), [](const QString &name) { return name.isEmpty(); }))
        RemoveFromDevices(portId);
}

void TChannelController::SeriesSaveClick()
{
    const int q = dialog.CurrentPortIndex();
    const int r = dialog.CurrentSlotIndex();
    if (q < 0 || r < 0)
        return;
    const QString channelName = registry.ChannelNames[q].at(r);
    TGraphForm *window = views.GraphWindow(q, r);

    for (QTreeWidgetItem *item : dialog.ChartListItems()) {
        if (item->text(0) == channelName)
            continue;
        const TSeriesInfo other = TAddNewDeviceForm::SeriesInfoOf(item);
        if (other.PortIndex < 0 || other.PortIndex >= registry.PortList.size() || !registry.ThreadTable[other.PortIndex]
            || other.SlotIndex < 0 || other.SlotIndex >= TSeriThread::SlotCount)
            continue;
        TChannelSlot &otherSlot = registry.ThreadTable[other.PortIndex]->Slots[other.SlotIndex];

        if (item->checkState(0) == Qt::Checked) {
            ChangeSeriesList(other.Title, [&](QStringList &list) {
                if (list.contains(channelName))
                    return false;
                list.append(channelName);
                return true;
            });
            TSeriesInfoList bindings = otherSlot.chartBindings();
            const TSeriesInfo binding{other.Title, q, r};
            if (!bindings.contains(binding)) {
                bindings.append(binding);
                otherSlot.setChartBindings(bindings);
            }
        } else {
            ChangeSeriesList(other.Title, [&](QStringList &list) { return list.removeAll(channelName) > 0; });
            RemoveBindingsTo(otherSlot, q, r);
            RemoveSeriesTitled(window, other.Title);
        }
    }
}
