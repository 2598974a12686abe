#pragma once

#include "config/ChannelFile.h"
#include "service/StoredChannel.h"

#include <QList>
#include <QString>
#include <QStringList>

class ChannelLoadHooks;
class PortRegistry;
class PortWorker;

// One channel the loading put into a slot, with the stored texts it came from.
struct LoadedChannel {
    ChannelPosition position;
    QString portId;
    ChannelFileFields fields;
};

// Recreates the ports and channels stored in the base folder: every port of
// DEVICES with its stored settings, every channel of its list from its channel
// file, the channels' log numbering from their data logs; then every channel
// is made active and every port opened. What does not load is skipped and
// listed in problems(), in the operator's words. Runs on the thread that owns
// the registry, before anything else uses it.
class StoredChannelLoader {
public:
    explicit StoredChannelLoader(PortRegistry &registry, ChannelLoadHooks *hooks = nullptr,
                                 LoadMode mode = LoadMode::Run);

    // The whole loading, ending with startupLoaded set.
    void loadStoredChannels();
    // Per registered channel: resumeChannelLog, then the hooks' channelResumed.
    void resumeChannels(bool graphStartup);

    // Registers a port of DEVICES with its stored settings; -1 when it cannot
    // be registered (problems() says why).
    int registerStoredPort(const QString &portId);
    // Applies the port's stored "Set" list and its combined reads; what is
    // missing keeps the defaults.
    void applyPortSettings(PortWorker &thread, const QString &portId);
    // Registers one stored channel of the port; false when it did not load (a
    // missing channel file is dropped from the port's list, not failed).
    bool loadChannel(const QString &portId, const QString &channelName);

    // What the last loading could not load, one line each.
    const QStringList &problems() const { return m_problems; }
    // The channels the loading registered, in the order they loaded.
    const QList<LoadedChannel> &loadedChannels() const { return loaded; }

private:
    // False when something stored for the port did not load.
    bool loadPort(int deviceIndex, const QString &portId, int portSteps);
    void keepDevices(const QStringList &stored, const QStringList &kept);
    void forgetChannel(const QString &portId, const QString &channelName);
    // Combine<port> and CombineLimit<port>; a value not understood is a problem.
    void applyPortCombining(PortWorker &thread, const QString &portId);

    PortRegistry &registry;
    ChannelLoadHooks *hooks;
    LoadMode mode;
    QList<LoadedChannel> loaded;
    QStringList m_problems;
};

// The text the desktop program's start-up warning wraps the problems in.
QString startupWarningText(const QStringList &problems);
