#pragma once

#include "channels/ChannelController.h"
#include "channels/StartupSplash.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ChannelViews;
class PortRegistry;
class PortWorker;

// Recreates the ports and channels of the previous run at start-up: every
// port of DEVICES with its stored settings, every channel of its list from
// its channel file, the channels' log numbering and curves from their data
// logs; then every channel is made active and every port opened. Runs on the
// GUI thread before the message loop.
class StartupLoader {
public:
    // Pause after every channel and every port whose list was read.
    static constexpr int PauseMs = 50;

    StartupLoader(PortRegistry &registry, ChannelController &controller, ChannelViews &views);

    // Makes the splash window; without one, loading shows no progress.
    void setSplashFactory(std::function<std::unique_ptr<StartupSplash>()> factory);
    // Called when the stored options ask for the tray icon; shows it if it is hidden.
    void setTrayIconShower(std::function<void()> show);

    // The whole loading, ending with startupLoaded set. Channels and port
    // settings that cannot be loaded are skipped and listed in one "Warning"
    // message afterwards.
    void loadStoredChannels();

    // Per registered channel: chart bindings from its Series list, folder and
    // file numbers resumed after the existing data logs, curves refilled from
    // the logs of the current folder (the channel's own curve stays empty when
    // graphStartup is set) and the running line number continued.
    void restoreChannelData(bool graphStartup);

    // What the last loadStoredChannels could not load, one line each.
    const QStringList &problems() const { return m_problems; }

private:
    // False when something stored for the port did not load.
    bool loadPort(int deviceIndex, const QString &portId, int portSteps, StartupSplash *splash);
    // False when the channel did not load (a missing file is forgotten, not failed).
    bool loadChannel(const QString &portId, const QString &channelName);
    void keepDevices(const QStringList &stored, const QStringList &kept);
    void forgetChannel(const QString &portId, const QString &channelName);
    void applyPortSettings(PortWorker &thread, const QString &portId);
    void restoreSlot(ChannelPosition position, bool graphStartup);
    void pause();

    PortRegistry &registry;
    ChannelController &controller;
    ChannelViews &views;
    std::function<std::unique_ptr<StartupSplash>()> splashFactory;
    std::function<void()> showTrayIcon;
    QList<ChannelPosition> loaded;
    QStringList m_problems;
};
