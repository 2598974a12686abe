#include "channels/ChannelController.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/transport/SerialTransport.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelViews.h"
#include "channels/ChartBindingEdits.h"
#include "channels/NewSerialPort.h"
#include "service/SlotClaim.h"
#include "service/StoredChannel.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/plot/ChartStyle.h"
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
#include "config/ValueScaling.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

const QString Warning = QStringLiteral("Warning");
const QString Error = QStringLiteral("Error");

} // namespace

ChannelController::ChannelController(PortRegistry &portRegistry, ChannelDialog &channelDialog,
                                       ChannelViews &channelViews, QObject *parent)
    : QObject(parent), registry(portRegistry), dialog(channelDialog), views(channelViews)
{
    connect(&dialog, &ChannelDialog::startLoggingClicked, this, &ChannelController::startLogging);
    connect(&dialog, &ChannelDialog::stopLoggingClicked, this, &ChannelController::stopLogging);
    connect(&dialog, &ChannelDialog::removeChannelClicked, this, &ChannelController::removeChannel);
}

// ---- the slot, the graph window and the tree node of a channel ---------------------

void ChannelController::fillSlot(ChannelPosition position)
{
    fillChannelSlot(*registry.worker(position.port), position, dialog.currentSettings(),
                    dialog.dialogFields().decimalsIndex);
    views.setChartColours(position, dialog.chartColours());
}

void ChannelController::applyChartStyle(ChannelPosition position)
{
    GraphWindow *window = views.graphWindow(position);
    if (!window)
        return;
    const ChartColours colours = views.chartColours(position);
    ::applyChartStyle(*window->chart(), colours.background, colours.grid, colours.axis,
                      registry.slot(position).decimalsIndex);
}

void ChannelController::showChannelSettings(ChannelPosition position)
{
    const ChannelSlot *slot = registry.slotAt(position);
    if (!slot || slot->channelName.isEmpty())
        return;
    dialog.showChannelSettings(*slot, views.chartColours(position));
}

int ChannelController::treeNode(ChannelPosition position) const
{
    return treeNodes.value(position, 0);
}

// The curve, window and bindings of a channel whose slot was just filled.
void ChannelController::makeGraphWindow(ChannelPosition position)
{
    const ChannelSlot &slot = registry.slot(position);
    GraphWindow *window = views.createChannelGraphWindow(slot.channelName, position);
    if (!window)
        return;
    window->chartModel()->addSeries(slot.channelName, views.chartColours(position).point)->setUnit(slot.scaling.unit);
    window->chart()->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
    window->setReadInterval(slot.readInterval);
    window->setDecimalsIndex(slot.decimalsIndex);
    // Coils and discrete inputs are bits: a value holds until the next one.
    window->setCurveStepsRule([this](const QString &title) {
        const std::optional<ChannelPosition> channel = registry.findChannel(title);
        const ChannelSlot *shown = channel ? registry.slotAt(*channel) : nullptr;
        return shown && readsBits(shown->function);
    });
    connect(window, &GraphWindow::channelSettingsRequested, this,
            [this, position] { showChannelSettings(position); });
    applyChartStyle(position);
}

void ChannelController::setActive(ChannelPosition position, bool active)
{
    PortWorker &thread = *registry.worker(position.port);
    thread.channelSlot(position.slot).active.store(active, std::memory_order_release);
    countRunningChannels(thread, registry.channelNames(position.port));
}

// ---- starting ------------------------------------------------------------------------

void ChannelController::startLogging()
{
    const std::optional<ChannelSettings> checked = dialog.validatedSettings();
    if (!checked)
        return;
    const QString portId = checked->portId;
    const QString channelName = checked->channelName;

    // One channel file per name, so a name lives on one port only.
    if (const auto found = registry.findChannel(channelName); found && registry.ports().at(found->port) != portId) {
        MessageSeam::current().show(
            Warning, QStringLiteral("The channel name %1 is already used on the port %2. Please choose another name.")
                         .arg(channelName, registry.ports().at(found->port)));
        return;
    }
    const std::optional<int> port = ensurePort(portId, checked->commType);
    if (!port)
        return;

    const int slot = registry.channelNames(*port).indexOf(channelName);
    if (slot < 0)
        startNewChannel(*port, portId);
    else if (!registry.slot({*port, slot}).active.load(std::memory_order_acquire))
        restartChannel({*port, slot});
}

// The index of the port, registered first when it is new; nullopt after
// telling the operator why it cannot be used.
std::optional<int> ChannelController::ensurePort(const QString &portId, CommType commType)
{
    const int known = registry.portIndex(portId);
    if (known >= 0)
        return known;

    const bool serial = linkOf(commType) == LinkKind::Serial;
    if (serial) {
        if (const QString openProblem =
                SerialTransport::openProblem(portId, QStringLiteral(" is using by another application!"));
            !openProblem.isEmpty()) {
            MessageSeam::current().show(Error, openProblem);
            return std::nullopt;
        }
    }
    const int port = serial ? registerNewSerialPort(registry, portId) : registry.registerPort(portId);
    if (port < 0) {
        MessageSeam::current().show(Error, QStringLiteral("No more ports can be added."));
        return std::nullopt;
    }
    PortWorker &thread = *registry.worker(port);
    thread.setCommType(commType);
    if (!serial) {
        thread.setProtocol(SerialProtocol::Rtu);
        thread.createSocket();
        thread.setSocketAddress(portId.section(QLatin1Char(':'), 0, 0),
                                static_cast<quint16>(portId.section(QLatin1Char(':'), 1).toUInt()));
        writeListKey(KestrovaPaths::confFile(), setKey(portId),
                     {QString::number(commTypeNumber(commType)),
                      QString::number(serialProtocolNumber(SerialProtocol::Rtu))});
    }
    return port;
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
    const bool overwrite = MessageSeam::current().askWithErrorIcon(
        Warning, QStringLiteral("You will lost all data on the following directory: ") + folder
                     + QStringLiteral("\n\n Are you sure that you want to add this channel ?"));
    return overwrite ? ExistingLogs::Replace : ExistingLogs::Declined;
}

// The newest log folder is written again from its first file on, or, for a
// channel brought back from its file, continued after its last file. Nullopt
// when the operator did not want the folder touched.
std::optional<ChannelController::LogStart> ChannelController::chooseLogStart(const QString &channelName,
                                                                            const QString &directory)
{
    LogStart start{lastDataLogFolder(directory, channelName)};
    const QString lastFolder = dataLogFolderPath(directory, channelName, start.folderNumber);
    if (!QFileInfo::exists(lastFolder))
        return start;
    switch (askAboutExistingLogs(channelName, lastFolder)) {
    case ExistingLogs::Cancel:
        return std::nullopt;
    case ExistingLogs::Declined:
        dialog.hide();
        return std::nullopt;
    case ExistingLogs::Continue:
        for (const QString &file : dataLogFilesOf(directory, channelName, start.folderNumber)) {
            start.loggedLines += readDataLogFile(file, systemDecimalPoint().at(0)).count();
            ++start.fileNumber;
        }
        break;
    case ExistingLogs::Replace:
        for (const QString &file : dataLogFilesOf(directory, channelName, start.folderNumber))
            QFile::remove(file);
        break;
    }
    return start;
}

void ChannelController::startNewChannel(int port, const QString &portId)
{
    const QString channelName = dialog.dialogFields().channelName;
    const QString directory = dialog.directory();
    if (directory.isEmpty()) {
        MessageSeam::current().show(Warning, QStringLiteral("Please choose the logging directory."));
        return;
    }
    const std::optional<int> slotIndex = freeSlot(registry.channelNames(port));
    if (!slotIndex) {
        MessageSeam::current().show(Error, QStringLiteral("No more channels can be added to the port %1.").arg(portId));
        return;
    }
    const std::optional<LogStart> logStart = chooseLogStart(channelName, directory);
    if (!logStart)
        return;

    const ChannelPosition position{port, *slotIndex};
    claimSlot(registry.channelNames(port), position.slot, channelName);
    dialog.addChartListItem({channelName, position});

    PortWorker &thread = *registry.worker(port);
    thread.closePort();
    const ChannelSettings settings = dialog.readDialog();
    fillSlot(position);
    ChannelSlot &slot = thread.channelSlot(position.slot);
    resetLogState(thread, position.slot);
    thread.setLineNumber(position.slot, logStart->loggedLines); // the running number goes on after the kept lines
    treeNodes.insert(position, views.addChannelNode(position, settings.groupName, channelName));
    slot.folderNumber = logStart->folderNumber;
    slot.folderStart = localNowDays();

    slot.setChartBindings({{channelName, position}});
    makeGraphWindow(position);
    slot.fileNumber = logStart->fileNumber;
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
    views.showGraphWindow(position);

    setActive(position, true);
    dialog.setDialogEditable(!thread.openPort());

    views.addChannelRow(settings);
    writePortChannelList(port);
    addToDevices(portId);
    dialog.hide();
}

void ChannelController::restartChannel(ChannelPosition position)
{
    ChannelSlot &slot = registry.slot(position);
    const ChannelSettings settings = dialog.readDialog();
    fillSlot(position);
    views.updateChannelRow(settings);
    saveChartBindings();
    if (GraphWindow *window = views.graphWindow(position)) {
        if (ChartSeries *own = window->chartModel()->findSeriesByTitle(slot.channelName))
            own->setColour(views.chartColours(position).point);
        if (ChartSeries *own = window->chartModel()->findSeriesByTitle(slot.channelName))
            own->setUnit(slot.scaling.unit);
        window->chart()->setLeftAxisTitle(valueAxisTitle(slot.titleName, slot.scaling.unit));
        window->setReadInterval(slot.readInterval);
        window->setDecimalsIndex(slot.decimalsIndex);
    }
    // The function may have changed: the curves of this channel in every window.
    for (const ChartBinding &binding : slot.chartBindings())
        if (GraphWindow *window = views.graphWindow(binding.window))
            window->applyCurveSteps();
    dialog.saveToFile();
    startCounting(slot);
    setActive(position, true);
    dialog.setDialogEditable(false);
    applyChartStyle(position);
    views.stopTitleAnimation();
}

std::optional<ChannelPosition> ChannelController::registerLoadedChannel(const ChannelFileFields &fields,
                                                                          QString *problem)
{
    const std::optional<RegisteredChannel> channel = registerStoredChannel(registry, fields, LoadMode::Run, problem);
    if (!channel)
        return std::nullopt;
    showLoadedChannel(*channel, fields);
    return channel->position;
}

void ChannelController::showLoadedChannel(const RegisteredChannel &channel, const ChannelFileFields &fields)
{
    // The dialog shows the channel last loaded, as if it had been opened from its file.
    dialog.showFields(fields);
    dialog.readDialog();
    const ChannelPosition position = channel.position;
    dialog.addChartListItem({fields.channelName, position});
    views.setChartColours(position, {fields.pointColor, fields.backgroundColor, fields.gridColor, fields.axisColor});
    treeNodes.insert(position, views.addChannelNode(position, channel.settings.groupName, fields.channelName));
    makeGraphWindow(position);
    views.showGraphWindow(position);
    views.addChannelRow(channel.settings);
}

// ---- conf.ini --------------------------------------------------------------------

void ChannelController::addToDevices(const QString &portId)
{
    if (registry.addDevice(portId))
        writeListKey(KestrovaPaths::confFile(), DevicesKey, registry.devices());
}

void ChannelController::removeFromDevices(const QString &portId)
{
    if (registry.removeDevice(portId))
        writeListKey(KestrovaPaths::confFile(), DevicesKey, registry.devices());
}

void ChannelController::writePortChannelList(int port)
{
    QStringList names = registry.channelNames(port).list();
    for (const QString &unloaded : registry.unloadedChannels(port)) {
        if (!names.contains(unloaded))
            names << unloaded;
    }
    writeListKey(KestrovaPaths::confFile(), portChannelsKey(registry.ports().at(port)), names);
}

// ---- stopping and removing -------------------------------------------------------

void ChannelController::stopLogging()
{
    if (const std::optional<ChannelPosition> position = dialog.currentChannel()) {
        setActive(*position, false);
        // What the channel logged last must not wait in memory until it runs again.
        writePendingLog(registry.slot(*position));
        dialog.setDialogEditable(true);
    }
}

void ChannelController::removeChannel()
{
    const std::optional<ChannelPosition> position = dialog.currentChannel();
    if (!position)
        return;
    const QString channelName = registry.channelNames(position->port).at(position->slot);
    if (!MessageSeam::current().askWithErrorIcon(
            QStringLiteral("Warning"),
            QStringLiteral("Are you sure that you want to remove the following channel: ") + channelName
                + QStringLiteral(" ?")))
        return;
    PortWorker &thread = *registry.worker(position->port);
    thread.closePort();
    removeChannelAt(*position);
    // The dialog closes whether or not the port opens again: left open, its Start
    // would bring the removed channel back.
    dialog.hide();
    thread.openPort();
}

// Every channel drawn in the window at `position` forgets it, also one that never
// fed a point into it; otherwise it would draw into the next channel of that slot.
void ChannelController::unbindFromWindow(ChannelPosition position, const QString &channelName)
{
    for (int port = 0; port < registry.portCount(); ++port) {
        const ChannelNameList &names = registry.channelNames(port);
        for (int s = 0; s < names.count() && s < PortWorker::SlotCount; ++s) {
            const ChannelPosition other{port, s};
            if (other == position || names.at(s).isEmpty())
                continue;
            ChannelSlot &otherSlot = registry.slot(other);
            if (!isDrawnIn(otherSlot.chartBindings(), position))
                continue;
            changeSeriesList(names.at(s), [&](QStringList &list) { return list.removeOne(channelName); });
            removeBindingsTo(otherSlot, position);
        }
    }
}

void ChannelController::removeChannelAt(ChannelPosition position)
{
    ChannelSlot &slot = registry.slot(position);
    const QString channelName = slot.channelName;

    setActive(position, false);
    // What the channel logged since the last write would be lost with the slot.
    flushPendingLog(slot);

    for (const ChartBinding &binding : slot.chartBindings()) {
        if (binding.window != position)
            removeSeriesTitled(views.graphWindow(binding.window), channelName);
    }
    unbindFromWindow(position, channelName);

    const QString portId = registry.ports().at(position.port);
    QStringList portChannels;
    if (readListKey(KestrovaPaths::confFile(), portChannelsKey(portId), portChannels) == 0
        && portChannels.removeAll(channelName) > 0)
        writeListKey(KestrovaPaths::confFile(), portChannelsKey(portId), portChannels);

    slot.setChartBindings({});
    if (const std::optional<QString> path = KestrovaPaths::channelFilePath(channelName);
        path && QFileInfo::exists(*path))
        ValueFile::writeKey(*path, ChannelSeriesKey, QString());

    if (const int node = treeNodes.take(position))
        views.removeChannelNode(node);
    views.destroyGraphWindow(position);
    dialog.startLoggingAction->setEnabled(true);
    dialog.stopLoggingAction->setEnabled(false);
    dialog.removeChartListItems(channelName);
    views.removeChannelRows(channelName);

    registry.channelNames(position.port).replace(position.slot, QString());
    slot.channelName.clear();
    // Its fault went with its row and window; a next channel of the slot starts without one.
    slot.failedInARow = 0;
    slot.shownFault.clear();

    // A port stays in DEVICES exactly as long as it has a channel.
    const QStringList &left = registry.channelNames(position.port).list();
    if (std::all_of(left.begin(), left.end(), [](const QString &name) { return name.isEmpty(); }))
        removeFromDevices(portId);
}

void ChannelController::saveChartBindings()
{
    const std::optional<ChannelPosition> position = dialog.currentChannel();
    if (!position)
        return;
    const QString channelName = registry.channelNames(position->port).at(position->slot);
    GraphWindow *window = views.graphWindow(*position);

    for (QTreeWidgetItem *item : dialog.chartListItems()) {
        if (item->text(0) == channelName)
            continue;
        const ChartBinding other = ChannelDialog::seriesInfoOf(item);
        ChannelSlot *otherSlot = registry.slotAt(other.window);
        if (!otherSlot)
            continue;

        if (item->checkState(0) == Qt::Checked) {
            changeSeriesList(other.title, [&](QStringList &list) {
                if (list.contains(channelName))
                    return false;
                list.append(channelName);
                return true;
            });
            ChartBindingList bindings = otherSlot->chartBindings();
            const ChartBinding binding{other.title, *position};
            if (!bindings.contains(binding)) {
                bindings.append(binding);
                otherSlot->setChartBindings(bindings);
            }
        } else {
            changeSeriesList(other.title, [&](QStringList &list) { return list.removeAll(channelName) > 0; });
            removeBindingsTo(*otherSlot, *position);
            removeSeriesTitled(window, other.title);
        }
    }
}
