// Starting channels: "Start Logging" for a new or a stopped channel, and the
// registration of stored channels at start-up.
#include "channels/ChannelController.h"

#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/transport/SerialTransport.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelViews.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "config/datalog/DataLogReader.h"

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
std::optional<int> freeSlot(const ChannelNameList &names)
{
    const int gap = names.indexOf(QString());
    if (gap >= 0 && gap < PortWorker::SlotCount)
        return gap;
    if (names.count() < PortWorker::SlotCount)
        return names.count();
    return std::nullopt;
}

void claimSlot(ChannelNameList &names, int r, const QString &channelName)
{
    if (r < names.count())
        names.replace(r, channelName);
    else
        names.append(channelName);
}

// A slot taken over from a removed channel starts like a fresh one.
void resetLogState(PortWorker &thread, int r)
{
    ChannelSlot &slot = thread.channelSlots[r];
    {
        QMutexLocker lock(&slot.pendingLogLock);
        slot.pendingLog.clear();
        slot.logWrite = {};
        slot.pendingErrorLog.clear();
        slot.errorLogWrite = {};
    }
    slot.lastValue.clear();
    thread.lineNumber[r] = 0;
}

void startCounting(ChannelSlot &slot)
{
    slot.lastPollCounter = 0;
    slot.startCounter = MonotonicClock::counter();
}

} // namespace

void ChannelController::startLogging()
{
    const std::optional<ChannelSettings> checked = dialog.validatedSettings();
    if (!checked)
        return;
    const QString portId = checked->portId;
    const QString channelName = checked->channelName;

    // One channel file per name, so a name lives on one port only.
    if (const auto found = registry.findChannel(channelName); found && registry.ports.at(found->first) != portId) {
        MessageSeam::current().show(
            Warning, QStringLiteral("The channel name %1 is already used on the port %2. Please choose another name.")
                         .arg(channelName, registry.ports.at(found->first)));
        return;
    }
    const std::optional<int> q = ensurePort(portId, checked->commType);
    if (!q)
        return;

    const int r = registry.channelNames[*q].indexOf(channelName);
    if (r < 0)
        startNewChannel(*q, portId);
    else if (!registry.workers[*q]->channelSlots[r].active.load(std::memory_order_acquire))
        restartChannel(*q, r);
}

// The index of the port, registered first when it is new; nullopt after
// telling the operator why it cannot be used.
std::optional<int> ChannelController::ensurePort(const QString &portId, int commType)
{
    const int known = registry.ports.indexOf(portId);
    if (known >= 0)
        return known;

    if (commType == 0) {
        if (const QString openProblem =
                SerialTransport::openProblem(portId, QStringLiteral(" is using by another application!"));
            !openProblem.isEmpty()) {
            MessageSeam::current().show(Error, openProblem);
            return std::nullopt;
        }
    }
    const int q = registry.registerPort(portId);
    if (q < 0) {
        MessageSeam::current().show(Error, QStringLiteral("No more ports can be added."));
        return std::nullopt;
    }
    PortWorker &thread = *registry.workers[q];
    thread.commType.store(commType);
    if (commType != 0) {
        thread.protocol.store(0);
        thread.createSocket();
        thread.setSocketAddress(portId.section(QLatin1Char(':'), 0, 0),
                                static_cast<quint16>(portId.section(QLatin1Char(':'), 1).toUInt()));
        writeListKey(KestrovaPaths::confFile(), setKey(portId), {QString::number(commType), QStringLiteral("0")});
    }
    return q;
}

ChannelController::ExistingLogs ChannelController::askAboutExistingLogs(const QString &channelName,
                                                                      const QString &folder)
{
    // A channel opened from its file is most often coming back to its own logs.
    if (dialog.isOpenedFromFile()) {
        const int choice = MessageSeam::current().choose(
            Warning,
            QStringLiteral("The channel %1 has logs in %2.\n\n"
                           "Continue: keep every file and go on logging after them.\n"
                           "Replace: delete the files of that folder and start it again.")
                .arg(channelName, QDir::toNativeSeparators(folder)),
            {QStringLiteral("Continue"), QStringLiteral("Replace"), QStringLiteral("Cancel")});
        if (choice == 0)
            return ExistingLogs::Continue;
        if (choice != 1)
            return ExistingLogs::Cancel;
    }
    const bool overwrite = MessageSeam::current().ask(
        Warning, QStringLiteral("You will lost all data on the following directory: ") + folder
                     + QStringLiteral("\n\n Are you sure that you want to add this channel ?"));
    return overwrite ? ExistingLogs::Replace : ExistingLogs::Declined;
}

void ChannelController::startNewChannel(int q, const QString &portId)
{
    const QString channelName = dialog.dialogFields().channelName;
    const QString directory = dialog.directory();
    if (directory.isEmpty()) {
        MessageSeam::current().show(Warning, QStringLiteral("Please choose the logging directory."));
        return;
    }
    const std::optional<int> slotIndex = freeSlot(registry.channelNames[q]);
    if (!slotIndex) {
        MessageSeam::current().show(Error, QStringLiteral("No more channels can be added to the port %1.").arg(portId));
        return;
    }

    // The newest log folder is written again from its first file on, or, for a
    // channel brought back from its file, continued after its last file.
    const int folderNumber = lastDataLogFolder(directory, channelName);
    const QString lastFolder = dataLogFolderPath(directory, channelName, folderNumber);
    int fileNumber = 1;
    int loggedLines = 0;
    if (QFileInfo::exists(lastFolder)) {
        switch (askAboutExistingLogs(channelName, lastFolder)) {
        case ExistingLogs::Cancel:
            return;
        case ExistingLogs::Declined:
            dialog.hide();
            return;
        case ExistingLogs::Continue:
            for (const QString &file : dataLogFilesOf(directory, channelName, folderNumber)) {
                loggedLines += readDataLogFile(file, systemDecimalPoint().at(0)).count();
                ++fileNumber;
            }
            break;
        case ExistingLogs::Replace:
            for (const QString &file : dataLogFilesOf(directory, channelName, folderNumber))
                QFile::remove(file);
            break;
        }
    }

    const int r = *slotIndex;
    claimSlot(registry.channelNames[q], r, channelName);
    dialog.addChartListItem({channelName, q, r});

    PortWorker &thread = *registry.workers[q];
    thread.closePort();
    const ChannelSettings settings = dialog.readDialog();
    fillSlot(q, r);
    ChannelSlot &slot = thread.channelSlots[r];
    resetLogState(thread, r);
    thread.lineNumber[r] = loggedLines; // the running number goes on after the kept lines
    treeNodes.insert(q * PortWorker::SlotCount + r, views.addChannelNode(r, q, settings.groupName, channelName));
    slot.folderNumber = folderNumber;
    slot.folderStart = localNowDays();

    slot.setChartBindings({{channelName, q, r}});
    makeGraphWindow(q, r);
    slot.fileNumber = fileNumber;
    startCounting(slot);
    slot.fileStart = 0;
    slot.lastFlush = 0;

    dialog.saveToFile();
    views.stopTitleAnimation();
    if (const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName)) {
        ValueFile file;
        file.load(*path);
        for (const QString &key : {ZoomLeftMinKey, ZoomLeftMaxKey, ZoomBottomMinKey, ZoomBottomMaxKey})
            file.setValue(key, QStringLiteral("0"));
        file.save(*path);
    }
    views.showGraphWindow(q, r);

    setActive(q, r, true);
    dialog.setDialogEditable(!thread.openPort());

    views.addChannelRow(settings);
    writePortChannelList(q);
    addToDevices(portId);
    dialog.hide();
}

void ChannelController::restartChannel(int q, int r)
{
    PortWorker &thread = *registry.workers[q];
    ChannelSlot &slot = thread.channelSlots[r];
    const ChannelSettings settings = dialog.readDialog();
    fillSlot(q, r);
    views.updateChannelRow(settings);
    saveChartBindings();
    if (GraphWindow *window = views.graphWindow(q, r)) {
        if (ChartSeries *own = window->chartModel()->findSeriesByTitle(slot.channelName))
            own->setColour(slot.pointColor);
        window->chart()->setLeftAxisTitle(slot.titleName);
        window->setReadInterval(slot.readInterval);
        window->setDecimalsIndex(slot.decimalsIndex);
    }
    dialog.saveToFile();
    startCounting(slot);
    setActive(q, r, true);
    dialog.setDialogEditable(false);
    applyChartStyle(q, r);
    views.stopTitleAnimation();
}

std::optional<ChannelPosition> ChannelController::registerLoadedChannel(const ChannelFileFields &fields,
                                                                          QString *problem)
{
    const auto refuse = [&](const QString &why) -> std::optional<ChannelPosition> {
        if (problem)
            *problem = QStringLiteral("The channel %1 was not loaded: %2").arg(fields.channelName, why);
        return std::nullopt;
    };
    // Checked before the dialog takes the fields: a value it cannot show
    // (a list index out of range, no folder) would leave the previous channel's.
    if (fields.directory.trimmed().isEmpty())
        return refuse(QStringLiteral("its channel file names no logging Directory."));
    if (const QString valueProblem = channelValueProblem(fields, QLocale().decimalPoint().at(0));
        !valueProblem.isEmpty())
        return refuse(valueProblem);
    dialog.showFields(fields);
    const QString portId = dialog.dialogPortId();
    const int q = portId.isEmpty() ? -1 : registry.ports.indexOf(portId);
    if (q < 0 || !registry.workers[q])
        return refuse(QStringLiteral("its port %1 is not registered.").arg(fields.comPort));
    if (const QString nameProblem = KestrovaPaths::channelNameProblem(fields.channelName); !nameProblem.isEmpty())
        return refuse(nameProblem);
    if (registry.findChannel(fields.channelName))
        return refuse(QStringLiteral("a channel of that name is registered already."));
    QString conversionError;
    const ChannelSettings settings = dialog.readDialog(&conversionError);
    if (!conversionError.isEmpty())
        return refuse(conversionError);
    if (settings.readInterval < MinReadIntervalMs)
        return refuse(QStringLiteral("Min interval time is 10 msec!"));
    const std::optional<int> slotIndex = freeSlot(registry.channelNames[q]);
    if (!slotIndex)
        return refuse(QStringLiteral("the port %1 has no free slot.").arg(portId));

    addToDevices(portId);
    const int r = *slotIndex;
    claimSlot(registry.channelNames[q], r, fields.channelName);
    dialog.addChartListItem({fields.channelName, q, r});
    fillSlot(q, r);
    PortWorker &thread = *registry.workers[q];
    resetLogState(thread, r);
    treeNodes.insert(q * PortWorker::SlotCount + r,
                     views.addChannelNode(r, q, settings.groupName, fields.channelName));

    ChannelSlot &slot = thread.channelSlots[r];
    slot.setChartBindings({{fields.channelName, q, r}});
    makeGraphWindow(q, r);
    views.showGraphWindow(q, r);

    // Counted now: the loader makes the slot active once every channel is in.
    thread.runningChannels.fetch_add(1);
    startCounting(slot);
    slot.fileStart = 0;
    slot.lastFlush = 0;
    views.addChannelRow(settings);
    return ChannelPosition{q, r};
}

void ChannelController::addToDevices(const QString &portId)
{
    if (registry.devices.contains(portId))
        return;
    registry.devices.append(portId);
    writeListKey(KestrovaPaths::confFile(), DevicesKey, registry.devices);
}

void ChannelController::removeFromDevices(const QString &portId)
{
    if (registry.devices.removeAll(portId) > 0)
        writeListKey(KestrovaPaths::confFile(), DevicesKey, registry.devices);
}

void ChannelController::writePortChannelList(int q)
{
    QStringList names = registry.channelNames[q].list();
    for (const QString &unloaded : std::as_const(registry.unloadedChannels[size_t(q)])) {
        if (!names.contains(unloaded))
            names << unloaded;
    }
    writeListKey(KestrovaPaths::confFile(), portChannelsKey(registry.ports.at(q)), names);
}
