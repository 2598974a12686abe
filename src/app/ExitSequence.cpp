#include "app/ExitSequence.h"

#include "acquisition/polling/PortRegistry.h"
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"
#include "service/ChannelShutdown.h"

#include <QTimer>

namespace {

bool removeKeyLine(const QString &path, const QString &key)
{
    ValueFile file;
    if (!file.load(path)) {
        MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("Cannot open file \"%1\".").arg(path));
        return false;
    }
    if (!file.contains(key))
        return true;
    file.setValue(key, QString());
    return file.save(path); // a failure is told by the save itself
}

} // namespace

ExitSequence::ExitSequence(PortRegistry &portRegistry, std::function<bool()> autoSave)
    : registry(portRegistry), autoSaveSettings(std::move(autoSave))
{
}

bool ExitSequence::canClose()
{
    // After the session ended there is nothing left to ask about.
    if (sessionEnded)
        return true;
    const bool withNo = autoSaveSettings && autoSaveSettings();
    const MessageSeam::Answer answer =
        MessageSeam::current().askCancellable(Caption, withNo ? LoadQuestion : ExitQuestion, withNo);
    if (answer == MessageSeam::Answer::Cancel || (answer == MessageSeam::Answer::No && !withNo))
        return false;
    if (const QStringList unwritten = stopAndFlush(); !unwritten.isEmpty())
        MessageSeam::current().show(QStringLiteral("Error"),
                                    QStringLiteral("These logs could not be written; their last lines are lost:\n\n")
                                        + unwritten.join(QLatin1Char('\n')));
    // A file error keeps the window open; the operator can close again and answer Yes.
    if (answer == MessageSeam::Answer::No && !clearStartupChannels())
        return false;
    finishExit();
    return true;
}

void ExitSequence::endSession()
{
    sessionEnded = true;
    stopAndFlush();
    finishExit();
}

void ExitSequence::finishExit()
{
    if (hideTrayIcon)
        hideTrayIcon();
    stopWorkers();
}

void ExitSequence::flushPending()
{
    ChannelShutdown(registry).flushPending();
}

QStringList ExitSequence::stopAndFlush()
{
    if (clockTimer)
        clockTimer->stop();
    return ChannelShutdown(registry).stopAndFlush();
}

bool ExitSequence::clearStartupChannels()
{
    const QString confFile = KestrovaPaths::confFile();
    for (int port = 0; port < registry.portCount(); ++port) {
        for (const QString &name : registry.channelNames(port).list()) {
            if (name.isEmpty())
                continue;
            const std::optional<QString> channelFile = KestrovaPaths::channelFilePath(name);
            if (channelFile && !removeKeyLine(*channelFile, ChannelSeriesKey))
                return false;
        }
        if (!removeKeyLine(confFile, DevicesKey))
            return false;
    }
    return true;
}

void ExitSequence::stopWorkers()
{
    ChannelShutdown(registry).stopWorkers();
}
