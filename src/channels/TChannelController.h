#pragma once

#include "ChannelFile.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class TAddNewDeviceForm;
class TChannelViews;
class TPortRegistry;

// Where a channel lives: its port's index in PortList and its slot.
struct TChannelPosition {
    int PortIndex = -1;
    int SlotIndex = -1;

    bool operator==(const TChannelPosition &other) const = default;
};

// Starts, restarts, stops and removes channels on behalf of the channel
// dialog ("Start Logging", "Stop Logging", "Remove Channel") and keeps the
// port registry, the channel files, conf.ini, the main window's views and the
// chart bindings between channels in step. Everything runs on the GUI thread.
class TChannelController : public QObject {
    Q_OBJECT

public:
    // Connects itself to the dialog's buttons. None of the objects is owned.
    TChannelController(TPortRegistry &registry, TAddNewDeviceForm &dialog, TChannelViews &views,
                       QObject *parent = nullptr);

    // "Start Logging": starts the dialog's channel as a new channel, restarts
    // it when it is stopped, and does nothing when it runs.
    void AddChannelClick();

    // Registers a stored channel at start-up without starting it: the slot is
    // filled, the row, tree node, graph window and curve are made, the port
    // goes into DEVICES. The port must be registered already. The caller then
    // sets each returned slot's Active (RunningChannels already counts it) and
    // opens the ports. Shows nothing: on failure *problem says why.
    std::optional<TChannelPosition> RegisterLoadedChannel(const ChannelFileFields &fields,
                                                          QString *problem = nullptr);

    // "Stop Logging": the channel's slot is skipped from now on; no file changes.
    void StopChannelClick();
    // "Remove Channel": asks, then removes the dialog's channel.
    void DeleteChannelClick();
    // Removes the channel of slot r of port q from every structure; its channel
    // file stays without a Series key. The port must be closed by the caller.
    void RemoveChannel(int q, int r);
    // Applies the Chart page's ticks for the dialog's channel: ticked channels
    // are drawn in its window too, unticked ones no longer.
    void SeriesSaveClick();

    // A graph window's "Channel Settings": the dialog shows the channel.
    void ShowChannelSettings(int q, int r);

    // Copies the dialog's converted settings (ReadDialog has just run) into the slot.
    void FillSlot(int q, int r);
    // Gives the channel's graph window the slot's colours and value format.
    void ApplyChartStyle(int q, int r);

    // The groups-tree node of a channel, 0 when it has none.
    int TreeNode(int q, int r) const;

private:
    void StartNewChannel(int q, const QString &portId);
    void RestartChannel(int q, int r);
    std::optional<int> EnsurePort(const QString &portId, int commType);
    void MakeGraphWindow(int q, int r);
    void AddToDevices(const QString &portId);
    void RemoveFromDevices(const QString &portId);
    void WritePortChannelList(int q);
    void SetActive(int q, int r, bool active);

    TPortRegistry &registry;
    TAddNewDeviceForm &dialog;
    TChannelViews &views;
    QHash<int, int> treeNodes; // q * slot count + r -> node id
};
