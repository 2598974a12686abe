#include "channels/ChannelController.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelViews.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartStyle.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/datalog/DataLogFormat.h"

#include <algorithm>

ChannelController::ChannelController(PortRegistry &portRegistry, ChannelDialog &channelDialog,
                                       ChannelViews &channelViews, QObject *parent)
    : QObject(parent), registry(portRegistry), dialog(channelDialog), views(channelViews)
{
    connect(&dialog, &ChannelDialog::startLoggingClicked, this, &ChannelController::startLogging);
    connect(&dialog, &ChannelDialog::stopLoggingClicked, this, &ChannelController::stopLogging);
    connect(&dialog, &ChannelDialog::removeChannelClicked, this, &ChannelController::removeChannel);
}

void ChannelController::fillSlot(int q, int r)
{
    const ChannelSettings &settings = dialog.currentSettings();
    const ChannelFileFields fields = dialog.dialogFields();
    PortWorker &thread = *registry.workers[q];
    ChannelSlot &slot = thread.channelSlots[r];
    const double now = localNowDays();

    thread.commType.store(settings.commType);
    slot.commType = settings.commType;
    slot.comPort = settings.portId;
    slot.slaveId = settings.slaveId;
    slot.function = settings.functionCode;
    slot.offset = settings.offset;
    slot.quantity = settings.quantity;
    slot.ioType = settings.ioType;
    slot.responseLength = settings.responseLength;
    slot.requestCheck = makeRequestCheck(slot, thread.protocol.load());
    slot.readInterval = settings.readInterval;
    slot.responseTime = settings.responseTime;
    slot.timeOut = settings.timeOut;
    slot.channelName = settings.channelName;
    slot.groupName = settings.groupName;
    slot.directory = settings.directory;
    slot.startTime = now;
    slot.pointColor = dialog.pointColor();
    slot.backgroundColor = dialog.backgroundColor();
    slot.gridColor = dialog.gridColor();
    slot.axisColor = dialog.axisColor();
    slot.decimalsIndex = fields.decimalsIndex;
    slot.newFileInterval = static_cast<uint32_t>(std::max(settings.newFileInterval, 0));
    slot.newFolderInterval = static_cast<uint32_t>(std::max(settings.newFolderInterval, 0));
    slot.titleName = settings.titleName;
    slot.logOnlyChanges = settings.logOnlyChanges;
    slot.lastFlush = now;
    thread.portIndex.store(q);
}

void ChannelController::applyChartStyle(int q, int r)
{
    GraphWindow *window = views.graphWindow(q, r);
    if (!window)
        return;
    const ChannelSlot &slot = registry.workers[q]->channelSlots[r];
    ::applyChartStyle(*window->chart(), slot.backgroundColor, slot.gridColor, slot.axisColor,
                      slot.decimalsIndex);
}

void ChannelController::showChannelSettings(int q, int r)
{
    if (q < 0 || q >= registry.ports.size() || !registry.workers[q] || r < 0 || r >= PortWorker::SlotCount)
        return;
    const ChannelSlot &slot = registry.workers[q]->channelSlots[r];
    if (slot.channelName.isEmpty())
        return;
    dialog.showChannelSettings(slot);
}

int ChannelController::treeNode(int q, int r) const
{
    return treeNodes.value(q * PortWorker::SlotCount + r, 0);
}

// The curve, window and bindings of a channel whose slot was just filled.
void ChannelController::makeGraphWindow(int q, int r)
{
    const ChannelSlot &slot = registry.workers[q]->channelSlots[r];
    GraphWindow *window = views.createChannelGraphWindow(slot.channelName, r, q);
    if (!window)
        return;
    window->chartModel()->addSeries(slot.channelName, slot.pointColor);
    window->chart()->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
    window->setReadInterval(slot.readInterval);
    window->setDecimalsIndex(slot.decimalsIndex);
    connect(window, &GraphWindow::channelSettingsRequested, this,
            [this, window] { showChannelSettings(window->portIndex(), window->slotIndex()); });
    applyChartStyle(q, r);
}

void ChannelController::setActive(int q, int r, bool active)
{
    PortWorker &thread = *registry.workers[q];
    thread.channelSlots[r].active.store(active, std::memory_order_release);
    // runningChannels counts exactly the active slots of the port, however
    // the slots got there (the start-up loader sets active itself).
    int running = 0;
    for (int slot = 0; slot < registry.channelNames[q].count() && slot < PortWorker::SlotCount; ++slot) {
        if (thread.channelSlots[slot].active.load(std::memory_order_acquire))
            ++running;
    }
    thread.runningChannels.store(running);
}
