#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "config/ChannelFile.h"
#include "config/ProtocolWords.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class ChannelDialog;
class ChannelViews;
class PortRegistry;
struct RegisteredChannel;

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
    // The screen's part of a stored channel the engine registered: the dialog
    // shows its fields, and its chart list item, tree node, graph window with
    // its curve, and list row are made.
    void showLoadedChannel(const RegisteredChannel &channel, const ChannelFileFields &fields);

    // "Stop Logging": the channel's slot is skipped from now on; no file changes.
    void stopLogging();
    // "Remove Channel": asks, then removes the dialog's channel.
    void removeChannel();
    // Removes the channel at the position from every structure; its channel
    // file stays without a Series key. The port must be closed by the caller.
    void removeChannelAt(ChannelPosition position);
    // Applies the Chart page's ticks for the dialog's channel: ticked channels
    // are drawn in its window too, unticked ones no longer.
    void saveChartBindings();

    // A graph window's "Channel Settings": the dialog shows the channel.
    void showChannelSettings(ChannelPosition position);

    // Copies the dialog's converted settings (readDialog has just run) into the
    // slot, and its colours into the views.
    void fillSlot(ChannelPosition position);
    // Gives the channel's graph window its colours and the slot's value format.
    void applyChartStyle(ChannelPosition position);

    // The groups-tree node of a channel, 0 when it has none.
    int treeNode(ChannelPosition position) const;

private:
    // What becomes of the logs a new channel finds in its newest log folder:
    // Declined is the No to the deleting question, which closes the dialog;
    // Cancel leaves the dialog open as it is.
    enum class ExistingLogs { Continue, Replace, Cancel, Declined };
    ExistingLogs askAboutExistingLogs(const QString &channelName, const QString &folder);
    // Where a new channel's data log starts: its folder, its first file, and the
    // lines kept in the folder before it.
    struct LogStart {
        int folderNumber = 1;
        int fileNumber = 1;
        int loggedLines = 0;
    };
    std::optional<LogStart> chooseLogStart(const QString &channelName, const QString &directory);
    void startNewChannel(int port, const QString &portId);
    void restartChannel(ChannelPosition position);
    std::optional<int> ensurePort(const QString &portId, CommType commType);
    void makeGraphWindow(ChannelPosition position);
    void addToDevices(const QString &portId);
    void removeFromDevices(const QString &portId);
    void writePortChannelList(int port);
    void setActive(ChannelPosition position, bool active);
    void unbindFromWindow(ChannelPosition position, const QString &channelName);

    PortRegistry &registry;
    ChannelDialog &dialog;
    ChannelViews &views;
    QHash<ChannelPosition, int> treeNodes; // node ids
};
