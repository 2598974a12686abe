#pragma once

#include "config/ChannelFile.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class ChannelDialog;
class ChannelViews;
class PortRegistry;

// Where a channel lives: its port's index in ports and its slot.
struct ChannelPosition {
    int portIndex = -1;
    int slotIndex = -1;

    bool operator==(const ChannelPosition &other) const = default;
};

// Starts, restarts, stops and removes channels on behalf of the channel
// dialog ("Start Logging", "Stop Logging", "Remove Channel") and keeps the
// port registry, the channel files, conf.ini, the main window's views and the
// chart bindings between channels in step. Everything runs on the GUI thread.
class ChannelController : public QObject {
    Q_OBJECT

public:
    // Connects itself to the dialog's buttons. None of the objects is owned.
    ChannelController(PortRegistry &registry, ChannelDialog &dialog, ChannelViews &views,
                       QObject *parent = nullptr);

    // "Start Logging": starts the dialog's channel as a new channel, restarts
    // it when it is stopped, and does nothing when it runs.
    void startLogging();

    // Registers a stored channel at start-up without starting it: the slot is
    // filled, the row, tree node, graph window and curve are made, the port
    // goes into DEVICES. The port must be registered already. The caller then
    // sets each returned slot's active (runningChannels already counts it) and
    // opens the ports. Shows nothing: on failure *problem says why.
    std::optional<ChannelPosition> registerLoadedChannel(const ChannelFileFields &fields,
                                                          QString *problem = nullptr);

    // "Stop Logging": the channel's slot is skipped from now on; no file changes.
    void stopLogging();
    // "Remove Channel": asks, then removes the dialog's channel.
    void removeChannel();
    // Removes the channel of slot r of port q from every structure; its channel
    // file stays without a Series key. The port must be closed by the caller.
    void removeChannelAt(int q, int r);
    // Applies the Chart page's ticks for the dialog's channel: ticked channels
    // are drawn in its window too, unticked ones no longer.
    void saveChartBindings();

    // A graph window's "Channel Settings": the dialog shows the channel.
    void showChannelSettings(int q, int r);

    // Copies the dialog's converted settings (readDialog has just run) into the slot.
    void fillSlot(int q, int r);
    // Gives the channel's graph window the slot's colours and value format.
    void applyChartStyle(int q, int r);

    // The groups-tree node of a channel, 0 when it has none.
    int treeNode(int q, int r) const;

private:
    // What becomes of the logs a new channel finds in its newest log folder:
    // Declined is the No to the deleting question, which closes the dialog;
    // Cancel leaves the dialog open as it is.
    enum class ExistingLogs { Continue, Replace, Cancel, Declined };
    ExistingLogs askAboutExistingLogs(const QString &channelName, const QString &folder);
    void startNewChannel(int q, const QString &portId);
    void restartChannel(int q, int r);
    std::optional<int> ensurePort(const QString &portId, int commType);
    void makeGraphWindow(int q, int r);
    void addToDevices(const QString &portId);
    void removeFromDevices(const QString &portId);
    void writePortChannelList(int q);
    void setActive(int q, int r, bool active);

    PortRegistry &registry;
    ChannelDialog &dialog;
    ChannelViews &views;
    QHash<int, int> treeNodes; // q * slot count + r -> node id
};
