#include "TChannelController.h"

#include "ChartStyle.h"
#include "DataLog.h"
#include "ModbusCheck.h"
#include "TAddNewDeviceForm.h"
#include "TChannelViews.h"
#include "TChartModel.h"
#include "TChartView.h"
#include "TGraphForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"

#include <algorithm>

TChannelController::TChannelController(TPortRegistry &portRegistry, TAddNewDeviceForm &channelDialog,
                                       TChannelViews &channelViews, QObject *parent)
    : QObject(parent), registry(portRegistry), dialog(channelDialog), views(channelViews)
{
    connect(&dialog, &TAddNewDeviceForm::StartLoggingClicked, this, &TChannelController::AddChannelClick);
    connect(&dialog, &TAddNewDeviceForm::StopLoggingClicked, this, &TChannelController::StopChannelClick);
    connect(&dialog, &TAddNewDeviceForm::RemoveChannelClicked, this, &TChannelController::DeleteChannelClick);
}

void TChannelController::FillSlot(int q, int r)
{
    const ChannelSettings &settings = dialog.CurrentSettings();
    const ChannelFileFields fields = dialog.DialogFields();
    TSeriThread &thread = *registry.ThreadTable[q];
    TChannelSlot &slot = thread.Slots[r];
    const double now = LocalNowDays();

    thread.CommType.store(settings.CommType);
    slot.CommType = settings.CommType;
    slot.ComPort = settings.PortId;
    slot.SlaveId = settings.SlaveId;
    slot.Function = settings.FunctionCode;
    slot.Offset = settings.Offset;
    slot.Quantity = settings.Quantity;
    slot.IOType = settings.IOType;
    slot.ResponseLength = settings.ResponseLength;
    slot.RequestCheck = MakeRequestCheck(slot, thread.Protocol.load());
    slot.ReadInterval = settings.ReadInterval;
    slot.ResponseTime = settings.ResponseTime;
    slot.TimeOut = settings.TimeOut;
    slot.ChannelName = settings.ChannelName;
    slot.GroupName = settings.GroupName;
    slot.Directory = settings.Directory;
    slot.StartTime = now;
    slot.PointColor = dialog.PointColor();
    slot.BackgroundColor = dialog.BackgroundColor();
    slot.GridColor = dialog.GridColor();
    slot.AxisColor = dialog.AxisColor();
    slot.FormatFloat = QString::number(fields.FormatFloat);
    slot.NewFileInterval = static_cast<uint32_t>(std::max(settings.NewFileInterval, 0));
    slot.NewFolderInterval = static_cast<uint32_t>(std::max(settings.NewFolderInterval, 0));
    slot.TitleName = settings.TitleName;
    slot.LogOnlyChanges = settings.LogOnlyChanges;
    slot.LastFlush = now;
    thread.PortIndex.store(q);
}

void TChannelController::ApplyChartStyle(int q, int r)
{
    TGraphForm *window = views.GraphWindow(q, r);
    if (!window)
        return;
    const TChannelSlot &slot = registry.ThreadTable[q]->Slots[r];
    ::ApplyChartStyle(*window->Chart(), slot.BackgroundColor, slot.GridColor, slot.AxisColor,
                      slot.FormatFloat.toInt());
}

void TChannelController::ShowChannelSettings(int q, int r)
{
    if (q < 0 || q >= registry.PortList.size() || !registry.ThreadTable[q] || r < 0 || r >= TSeriThread::SlotCount)
        return;
    const TChannelSlot &slot = registry.ThreadTable[q]->Slots[r];
    if (slot.ChannelName.isEmpty())
        return;
    dialog.ShowChannelSettings(slot);
}

int TChannelController::TreeNode(int q, int r) const
{
    return treeNodes.value(q * TSeriThread::SlotCount + r, 0);
}

// The curve, window and bindings of a channel whose slot was just filled.
void TChannelController::MakeGraphWindow(int q, int r)
{
    const TChannelSlot &slot = registry.ThreadTable[q]->Slots[r];
    TGraphForm *window = views.CreateChannelGraphWindow(slot.ChannelName, r, q);
    if (!window)
        return;
    window->ChartModel()->AddSeries(slot.ChannelName, slot.PointColor);
    window->Chart()->SetBottomAxisDateTimeFormat(TChartView::kDateTimeFormat);
    window->SetReadInterval(slot.ReadInterval);
    window->SetFormatFloat(slot.FormatFloat.toInt());
    connect(window, &TGraphForm::ChannelSettingsRequested, this,
            [this, window] { ShowChannelSettings(window->PortIndex(), window->SlotIndex()); });
    ApplyChartStyle(q, r);
}

void TChannelController::SetActive(int q, int r, bool active)
{
    TSeriThread &thread = *registry.ThreadTable[q];
    thread.Slots[r].Active.store(active, std::memory_order_release);
    // RunningChannels counts exactly the Active slots of the port, however
    // the slots got there (the start-up loader sets Active itself).
    int running = 0;
    for (int slot = 0; slot < registry.ChannelNames[q].count() && slot < TSeriThread::SlotCount; ++slot) {
        if (thread.Slots[slot].Active.load(std::memory_order_acquire))
            ++running;
    }
    thread.RunningChannels.store(running);
}
