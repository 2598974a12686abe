#pragma once

#include "channels/StartupSplash.h"
#include "service/ChannelLoadHooks.h"

#include <QStringList>

#include <functional>
#include <memory>

class ChannelController;
class ChannelViews;
class PortRegistry;

// The desktop program's start-up loading: the engine's loading of the stored
// ports and channels (StoredChannelLoader), shown on the screen: a splash
// window with its progress, each channel's row, tree node and graph window,
// its curves refilled from its data logs, and one "Warning" for whatever did
// not load. Runs on the GUI thread before the message loop.
class StartupLoader : private ChannelLoadHooks {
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
    void loadingBegins(const StartupOptions &options, int portSteps) override;
    void portBegins(int deviceIndex, int portSteps, int channelSteps) override;
    void channelStep(int done, int steps) override;
    void pause() override;
    void channelRegistered(const RegisteredChannel &channel, const ChannelFileFields &fields) override;
    DataLogPoints::Texts logTexts(const ChannelSlot &slot) const override;
    void channelResumed(ChannelPosition position, const std::vector<DataLogPoints> &files,
                        bool graphStartup) override;
    void portsOpened() override;
    void loadingEnds() override;

    PortRegistry &registry;
    ChannelController &controller;
    ChannelViews &views;
    std::function<std::unique_ptr<StartupSplash>()> splashFactory;
    std::function<void()> showTrayIcon;
    std::unique_ptr<StartupSplash> splash;
    QStringList m_problems;
};
