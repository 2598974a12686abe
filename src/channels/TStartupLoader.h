#pragma once

#include "TChannelController.h"
#include "TStartupSplash.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TChannelViews;
class TPortRegistry;
class TSeriThread;

// Recreates the ports and channels of the previous run at start-up: every
// port of DEVICES with its stored settings, every channel of its list from
// its channel file, the channels' log numbering and curves from their data
// logs; then every channel is made Active and every port opened. Runs on the
// GUI thread before the message loop.
class TStartupLoader {
public:
    // Pause after every channel and every port whose list was read.
    static constexpr int PauseMs = 50;

    TStartupLoader(TPortRegistry &registry, TChannelController &controller, TChannelViews &views);

    // Makes the splash window; without one, loading shows no progress.
    void SetSplashFactory(std::function<std::unique_ptr<TStartupSplash>()> factory);
    // Called when the stored options ask for the tray icon; shows it if it is hidden.
    void SetTrayIconShower(std::function<void()> show);

    // The whole loading, ending with StartupLoaded set. Channels and port
    // settings that cannot be loaded are skipped and listed in one "Warning"
    // message afterwards.
    void FormCreate();

    // Per registered channel: chart bindings from its Series list, folder and
    // file numbers resumed after the existing data logs, curves refilled from
    // the logs of the current folder (the channel's own curve stays empty when
    // graphStartup is set) and the running line number continued.
    void RestoreChannelData(bool graphStartup);

    // The channels registered by the last FormCreate, in loading order.
    const QList<TChannelPosition> &LoadedChannels() const { return loaded; }
    // What the last FormCreate could not load, one line each.
    const QStringList &Problems() const { return problems; }

private:
    void LoadPort(int deviceIndex, const QString &portId, int portSteps, TStartupSplash *splash);
    void LoadChannel(const QString &portId, const QString &channelName);
    void ForgetChannel(const QString &portId, const QString &channelName);
    void ApplyPortSettings(TSeriThread &thread, const QString &portId);
    void RestoreSlot(int portIndex, int slotIndex, bool graphStartup);
    void Pause();

    TPortRegistry &registry;
    TChannelController &controller;
    TChannelViews &views;
    std::function<std::unique_ptr<TStartupSplash>()> splashFactory;
    std::function<void()> showTrayIcon;
    QList<TChannelPosition> loaded;
    QStringList problems;
};
