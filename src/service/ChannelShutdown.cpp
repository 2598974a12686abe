/*
 * Stops channels and writes out the log lines they still hold. stopAndFlush first deactivates
 * every channel it finds, then waits once for the workers concerned to leave their polls, and only
 * then flushes. flushPending writes without stopping anything, and stopWorkers ends the port
 * workers themselves.
 */
#include "service/ChannelShutdown.h"

#include "acquisition/logs/DataLog.h"
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutexLocker>

#include <algorithm>
#include <thread>

namespace {

// Extra time granted beyond a poll's own response time and time-out.
constexpr int PollEndMarginMs = 500;
constexpr uint64_t LongestPollMs = 60000;

} // namespace

void waitUntilBetweenPolls(const QList<PortWorker *> &workers, int boundMs)
{
    QList<PortWorker *> waiting = workers;
    const QDeadlineTimer deadline(boundMs);
    while (!waiting.isEmpty() && !deadline.hasExpired()) {
        // A worker seen idle once is dropped and not looked at again, so callers should deactivate
        // its channels beforehand.
        waiting.removeIf([](const PortWorker *worker) { return worker->busy.load() == 0; });
        if (waiting.isEmpty())
            break;
        // Keeps the calling thread's events running during the wait, but leaves user input out so
        // that no new action starts in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int pollBoundMs(const ChannelSlot &slot)
{
    // Added in 64 bits so the sum cannot wrap before it is capped: 200 and 1000 give 1700, and
    // very large settings give 60500.
    return int(std::min<uint64_t>(uint64_t(slot.responseTime) + slot.timeOut, LongestPollMs)) + PollEndMarginMs;
}

ChannelShutdown::ChannelShutdown(PortRegistry &portRegistry) : registry(portRegistry)
{
}

void ChannelShutdown::forEachChannel(const std::function<void(PortWorker &, ChannelSlot &)> &visit)
{
    for (int port = 0; port < registry.portCount(); ++port) {
        if (!registry.worker(port))
            continue;
        for (const QString &name : registry.channelNames(port).list()) {
            // Blank names are slots without a channel, such as those ChannelReload empties when it
            // stops one.
            if (name.isEmpty())
                continue;
            if (const std::optional<ChannelPosition> found = registry.findChannel(name))
                visit(*registry.worker(found->port), registry.slot(*found));
        }
    }
}

void ChannelShutdown::flushPending()
{
    forEachChannel([](PortWorker &, ChannelSlot &slot) {
        flushPendingLog(slot);
        flushPendingErrorLog(slot);
    });
}

QStringList ChannelShutdown::stopAndFlush()
{
    QList<ChannelSlot *> stopped;
    QList<PortWorker *> workers;
    int boundMs = 0;
    forEachChannel([&](PortWorker &owner, ChannelSlot &slot) {
        // Set before the channel is deactivated, so a thread that sees it inactive through an
        // acquiring read also sees the flush request.
        slot.flushNow.store(true, std::memory_order_release);
        slot.active.store(false, std::memory_order_release);
        stopped.append(&slot);
        if (!workers.contains(&owner))
            workers.append(&owner);
        // The largest bound is enough rather than the sum, because all channels are deactivated
        // before the single wait begins.
        boundMs = std::max(boundMs, pollBoundMs(slot));
    });
    waitUntilBetweenPolls(workers, boundMs);
    QStringList unwritten;
    for (ChannelSlot *slot : stopped) {
        // Both logs are flushed before either result is tested, so a failed data log does not keep
        // the error log from being written.
        const bool dataWritten = flushPendingLog(*slot);
        const bool errorsWritten = flushPendingErrorLog(*slot);
        if (!dataWritten || !errorsWritten) {
            QMutexLocker lock(&slot->pendingLogLock);
            // When both writes failed, the data log's problem is the one reported; each channel
            // gives at most one entry.
            const QString problem = dataWritten ? slot->errorLogWrite.problem : slot->logWrite.problem;
            unwritten << QStringLiteral("%1 (%2)").arg(slot->channelName, problem);
        }
    }
    return unwritten;
}

void ChannelShutdown::stopWorkers()
{
    for (int port = 0; port < registry.portCount(); ++port)
        registry.worker(port)->stop();
}
