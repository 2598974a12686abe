#include "app/ExitSequence.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace {

// Extra time granted beyond a poll's own response time and time-out.
constexpr int PollEndMarginMs = 500;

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

// A poll that passed its active test just before the stop may still add a
// line; once its worker has been seen between two polls, none can.
void waitUntilBetweenPolls(const QList<PortWorker *> &workers, int boundMs)
{
    QList<PortWorker *> waiting = workers;
    const QDeadlineTimer deadline(boundMs);
    while (!waiting.isEmpty() && !deadline.hasExpired()) {
        waiting.removeIf([](const PortWorker *worker) { return worker->busy.load() == 0; });
        if (waiting.isEmpty())
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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

void ExitSequence::forEachChannel(const std::function<void(PortWorker &, ChannelSlot &)> &visit)
{
    for (int port = 0; port < registry.portCount(); ++port) {
        if (!registry.worker(port))
            continue;
        for (const QString &name : registry.channelNames(port).list()) {
            if (name.isEmpty())
                continue;
            if (const std::optional<ChannelPosition> found = registry.findChannel(name))
                visit(*registry.worker(found->port), registry.slot(*found));
        }
    }
}

void ExitSequence::flushPending()
{
    forEachChannel([](PortWorker &, ChannelSlot &slot) {
        flushPendingLog(slot);
        flushPendingErrorLog(slot);
    });
}

QStringList ExitSequence::stopAndFlush()
{
    if (clockTimer)
        clockTimer->stop();

    QList<ChannelSlot *> stopped;
    QList<PortWorker *> workers;
    int boundMs = 0;
    forEachChannel([&](PortWorker &owner, ChannelSlot &slot) {
        slot.flushNow.store(true, std::memory_order_release);
        slot.active.store(false, std::memory_order_release);
        stopped.append(&slot);
        if (!workers.contains(&owner))
            workers.append(&owner);
        boundMs = std::max(boundMs, static_cast<int>(std::min<uint64_t>(uint64_t(slot.responseTime) + slot.timeOut, 60000)));
    });
    waitUntilBetweenPolls(workers, boundMs + PollEndMarginMs);
    QStringList unwritten;
    for (ChannelSlot *slot : stopped) {
        const bool dataWritten = flushPendingLog(*slot);
        const bool errorsWritten = flushPendingErrorLog(*slot);
        if (!dataWritten || !errorsWritten) {
            QMutexLocker lock(&slot->pendingLogLock);
            const QString problem = dataWritten ? slot->errorLogWrite.problem : slot->logWrite.problem;
            unwritten << QStringLiteral("%1 (%2)").arg(slot->channelName, problem);
        }
    }
    return unwritten;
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
    for (int port = 0; port < registry.portCount(); ++port)
        registry.worker(port)->stop();
}
