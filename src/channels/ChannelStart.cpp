// Starting channels: "Start Logging" for a new or a stopped channel, and the
// registration of stored channels at start-up.
#include "TChannelController.h"

#include "ConfIni.h"
#include "DataLog.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "TAddNewDeviceForm.h"
#include "TChannelViews.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TChartView.h"
#include "TGraphForm.h"
#include "TMessageSeam.h"
#include "TMonotonicClock.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TSerialTransport.h"
#include "TValueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString Warning = QStringLiteral("Warning");
const QString Error = QStringLiteral("Error");
constexpr int MinReadIntervalMs = 10;

// The slot a new channel takes on a port: the first one a removed channel
// left, otherwise the next one; nullopt when the port has no slot left.
std::optional<int> FreeSlot(const TChannelNameList &names)
{
    const int gap = names.indexOf(QString());
    if (gap >= 0 && gap < TSeriThread::SlotCount)
        return gap;
    if (names.count() < TSeriThread::SlotCount)
        return names.count();
    return std::nullopt;
}

void ClaimSlot(TChannelNameList &names, int r, const QString &channelName)
{
    if (r < names.count())
        names.replace(r, channelName);
    else
        names.append(channelName);
}

// A slot taken over from a removed channel starts like a fresh one.
void ResetLogState(TSeriThread &thread, int r)
{
    TChannelSlot &slot = thread.Slots[r];
    {
        QMutexLocker lock(&slot.PendingLogLock);
        slot.PendingLog.clear();
    }
    slot.LastValue.clear();
    thread.LineNumber[r] = 0;
}

void StartCounting(TChannelSlot &slot)
{
    slot.LastPollCounter = 0;
    slot.StartCounter = TMonotonicClock::Counter();
    slot.CounterFrequency = TMonotonicClock::Frequency;
}

} // namespace

void TChannelController::AddChannelClick()
{
    const std::optional<ChannelSettings> checked = dialog.ValidatedSettings();
    if (!checked)
        return;
    const QString portId = checked->PortId;
    const QString channelName = checked->ChannelName;

    // One channel file per name, so a name lives on one port only.
    if (const auto found = registry.FindChannel(channelName); found && registry.PortList.at(found->first) != portId) {
        TMessageSeam::Current().Show(
            Warning, QStringLiteral("The channel name %1 is already used on the port %2. Please choose another name.")
                         .arg(channelName, registry.PortList.at(found->first)));
        return;
    }
    const std::optional<int> q = EnsurePort(portId, checked->CommType);
    if (!q)
        return;

    const int r = registry.ChannelNames[*q].indexOf(channelName);
    if (r < 0)
        StartNewChannel(*q, portId);
    else if (!registry.ThreadTable[*q]->Slots[r].Active.load(std::memory_order_acquire))
        RestartChannel(*q, r);
}

// The index of the port, registered first when it is new; nullopt after
// telling the operator why it cannot be used.
std::optional<int> TChannelController::EnsurePort(const QString &portId, int commType)
{
    const int known = registry.PortList.indexOf(portId);
    if (known >= 0)
        return known;

    if (commType == 0 && !TSerialTransport::CanOpen(portId)) {
        TMessageSeam::Current().Show(Error, portId + QStringLiteral(" is using by another application!"));
        return std::nullopt;
    }
    const int q = registry.RegisterPort(portId);
    if (q < 0) {
        TMessageSeam::Current().Show(Error, QStringLiteral("No more ports can be added."));
        return std::nullopt;
    }
    TSeriThread &thread = *registry.ThreadTable[q];
    thread.CommType.store(commType);
    if (commType != 0) {
        thread.Protocol.store(0);
        thread.CreateSocket();
        thread.SetSocketAddress(portId.section(QLatin1Char(':'), 0, 0),
                                static_cast<quint16>(portId.section(QLatin1Char(':'), 1).toUInt()));
        WriteListKey(KestrovaPaths::ConfFile(), SetKey(portId), {QString::number(commType), QStringLiteral("0")});
    }
    return q;
}

void TChannelController::StartNewChannel(int q, const QString &portId)
{
    const QString channelName = dialog.DialogFields().ChannelName;
    const QString directory = dialog.Directory();
    if (directory.isEmpty()) {
        TMessageSeam::Current().Show(Warning, QStringLiteral("Please choose the logging directory."));
        return;
    }
    const std::optional<int> freeSlot = FreeSlot(registry.ChannelNames[q]);
    if (!freeSlot) {
        TMessageSeam::Current().Show(Error, QStringLiteral("No more channels can be added to the port %1.").arg(portId));
        return;
    }

    // The newest log folder is written again from its first file on.
    int n = 2;
    while (QFileInfo::exists(DataLogFolderPath(directory, channelName, n)))
        ++n;
    const int folderNumber = n - 1;
    const QString lastFolder = DataLogFolderPath(directory, channelName, folderNumber);
    if (QFileInfo::exists(lastFolder)) {
        const bool overwrite = TMessageSeam::Current().Ask(
            Warning, QStringLiteral("You will lost all data on the following directory: ") + lastFolder
                         + QStringLiteral("\n\n Are you sure that you want to add this channel ?"));
        if (!overwrite) {
            dialog.hide();
            return;
        }
        for (int k = 1;; ++k) {
            const QString file = DataLogFilePath(directory, channelName, folderNumber, k);
            if (!QFileInfo::exists(file))
                break;
            QFile::remove(file);
        }
    }

    const int r = *freeSlot;
    ClaimSlot(registry.ChannelNames[q], r, channelName);
    dialog.AddChartListItem({channelName, q, r});

    TSeriThread &thread = *registry.ThreadTable[q];
    thread.ClosePort();
    const ChannelSettings settings = dialog.ReadDialog();
    FillSlot(q, r);
    TChannelSlot &slot = thread.Slots[r];
    ResetLogState(thread, r);
    treeNodes.insert(q * TSeriThread::SlotCount + r, views.AddChannelNode(r, q, settings.GroupName, channelName));
    slot.FolderNumber = folderNumber;
    slot.FolderStart = LocalNowDays();

    slot.setChartBindings({{channelName, q, r}});
    MakeGraphWindow(q, r);
    slot.FileNumber = 1;
    StartCounting(slot);
    slot.FileStart = 0;
    slot.LastFlush = 0;

    dialog.SaveDevice2FileClick();
    views.StopTitleAnimation();
    if (const std::optional<QString> path = KestrovaPaths::ChannelFilePath(channelName)) {
        TValueFile file;
        file.Load(*path);
        for (const QString &key : {ZoomLeftMinKey, ZoomLeftMaxKey, ZoomBottomMinKey, ZoomBottomMaxKey})
            file.SetValue(key, QStringLiteral("0"));
        file.Save(*path);
    }
    if (TGraphForm *window = views.GraphWindow(q, r))
        window->show();

    SetActive(q, r, true);
    dialog.SetDialogEditable(!thread.OpenPort());

    views.AddChannelRow(settings);
    WritePortChannelList(q);
    AddToDevices(portId);
    dialog.hide();
}

void TChannelController::RestartChannel(int q, int r)
{
    TSeriThread &thread = *registry.ThreadTable[q];
    TChannelSlot &slot = thread.Slots[r];
    dialog.ReadDialog();
    FillSlot(q, r);
    SeriesSaveClick();
    if (TGraphForm *window = views.GraphWindow(q, r)) {
        if (TChartSeries *own = window->ChartModel()->FindSeriesByTitle(slot.ChannelName))
            own->SetColour(slot.PointColor);
        window->Chart()->SetLeftAxisTitle(slot.TitleName);
        window->SetReadInterval(slot.ReadInterval);
        window->SetFormatFloat(slot.FormatFloat.toInt());
    }
    dialog.SaveDevice2FileClick();
    StartCounting(slot);
    SetActive(q, r, true);
    dialog.SetDialogEditable(false);
    ApplyChartStyle(q, r);
    views.StopTitleAnimation();
}

std::optional<TChannelPosition> TChannelController::RegisterLoadedChannel(const ChannelFileFields &fields,
                                                                          QString *problem)
{
    const auto refuse = [&](const QString &why) -> std::optional<TChannelPosition> {
        if (problem)
            *problem = QStringLiteral("The channel %1 was not loaded: %2").arg(fields.ChannelName, why);
        return std::nullopt;
    };
    dialog.ShowFields(fields);
    const QString portId = dialog.DialogPortId();
    const int q = portId.isEmpty() ? -1 : registry.PortList.indexOf(portId);
    if (q < 0 || !registry.ThreadTable[q])
        return refuse(QStringLiteral("its port %1 is not registered.").arg(fields.ComPort));
    if (const QString nameProblem = KestrovaPaths::ChannelNameProblem(fields.ChannelName); !nameProblem.isEmpty())
        return refuse(nameProblem);
    if (registry.FindChannel(fields.ChannelName))
        return refuse(QStringLiteral("a channel of that name is registered already."));
    QString conversionError;
    const ChannelSettings settings = dialog.ReadDialog(&conversionError);
    if (!conversionError.isEmpty())
        return refuse(conversionError);
    if (settings.ReadInterval < MinReadIntervalMs)
        return refuse(QStringLiteral("Min interval time is 10 msec!"));
    const std::optional<int> freeSlot = FreeSlot(registry.ChannelNames[q]);
    if (!freeSlot)
        return refuse(QStringLiteral("the port %1 has no free slot.").arg(portId));

    AddToDevices(portId);
    const int r = *freeSlot;
    ClaimSlot(registry.ChannelNames[q], r, fields.ChannelName);
    dialog.AddChartListItem({fields.ChannelName, q, r});
    FillSlot(q, r);
    TSeriThread &thread = *registry.ThreadTable[q];
    ResetLogState(thread, r);
    treeNodes.insert(q * TSeriThread::SlotCount + r,
                     views.AddChannelNode(r, q, settings.GroupName, fields.ChannelName));

    TChannelSlot &slot = thread.Slots[r];
    slot.setChartBindings({{fields.ChannelName, q, r}});
    MakeGraphWindow(q, r);
    if (TGraphForm *window = views.GraphWindow(q, r))
        window->show();

    // Counted now: the loader makes the slot Active once every channel is in.
    thread.RunningChannels.fetch_add(1);
    StartCounting(slot);
    slot.FileStart = 0;
    slot.LastFlush = 0;
    views.AddChannelRow(settings);
    return TChannelPosition{q, r};
}

void TChannelController::AddToDevices(const QString &portId)
{
    if (registry.DeviceList.contains(portId))
        return;
    registry.DeviceList.append(portId);
    WriteListKey(KestrovaPaths::ConfFile(), DevicesKey, registry.DeviceList);
}

void TChannelController::RemoveFromDevices(const QString &portId)
{
    if (registry.DeviceList.removeAll(portId) > 0)
        WriteListKey(KestrovaPaths::ConfFile(), DevicesKey, registry.DeviceList);
}

void TChannelController::WritePortChannelList(int q)
{
    WriteListKey(KestrovaPaths::ConfFile(), PortChannelsKey(registry.PortList.at(q)), registry.ChannelNames[q].list());
}
