/*
 * Brings the stored channels up in start() and from then on acts on events: signals lead to stop()
 * or reload(), the timer to the watchdog message, the publisher to status lines. The registry of
 * port workers is shared by all of this, and the flags stopping and reloading keep the two signal
 * paths from running into themselves. A stop ends the event loop with the exit code of the
 * service.
 */
#include "tools/kestrova-logger/LoggerService.h"

#include "tools/kestrova-logger/JournalLine.h"

#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortWorker.h"
#include "config/KestrovaPaths.h"
#include "service/ChannelShutdown.h"
#include "service/StoredChannelLoader.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>

// The registry takes the address of the report, and the reload is built on the registry, so the
// order in which the class declares these members matters.
LoggerService::LoggerService()
    : publisher(publishQueueFolder()), registry(&report), channelReload(registry)
{
    connect(&signalEvents, &SignalEvents::terminationRequested, this, &LoggerService::stop);
    connect(&signalEvents, &SignalEvents::reloadRequested, this, &LoggerService::reload);
    // Queued, so the status is handled on this object's thread whichever thread emits it, and
    // publishState needs no lock.
    connect(&publisher, &MqttPublisher::statusChanged, this, &LoggerService::showPublishStatus, Qt::QueuedConnection);
    connect(&watchdogTimer, &QTimer::timeout, this, &LoggerService::tellWatchdog);
}

LoggerService::~LoggerService()
{
    // Workers end before the publisher they hand values to.
    ChannelShutdown(registry).stopWorkers();
}

bool LoggerService::start()
{
    if (!signalEvents.isReady()) {
        writeJournal(JournalLevel::Error, QStringLiteral("The signal handlers could not be set up."));
        return false;
    }
    // The sink and its settings are in place before the channels are loaded, since values may come
    // as soon as workers run.
    registry.setValueSink(&publisher);
    publishSettings = readPublishSettings();
    publisher.apply(publishSettings);

    StoredChannelLoader loader(registry);
    loader.loadStoredChannels();
    for (const QString &problem : loader.problems())
        writeJournal(JournalLevel::Warning, problem);
    channelReload.takeLoaded(loader.loadedChannels());
    writeJournal(JournalLevel::Info, QStringLiteral("Logging %1 channels on %2 ports in %3.")
                                         .arg(loader.loadedChannels().size())
                                         .arg(registry.portCount())
                                         .arg(QDir::toNativeSeparators(KestrovaPaths::baseFolder())));

    // A WATCHDOG_USEC of 30000000 gives 30000 ms here and a tick every 15000 ms. At zero neither
    // the timer nor the first tick is started.
    const std::chrono::milliseconds watchdog =
        std::chrono::duration_cast<std::chrono::milliseconds>(notifier.watchdogTime());
    if (watchdog.count() > 0) {
        // Twice per watchdog time, so that one late tick does not count as a hang.
        watchdogTimer.start(std::max<qint64>(watchdog.count() / 2, 1));
    }
    notifier.notify("READY=1");
    if (watchdog.count() > 0)
        tellWatchdog();
    return true;
}

void LoggerService::stop()
{
    // The flag is never cleared: a second SIGTERM or SIGINT does nothing, and reload() reads no
    // configuration once it is set.
    if (stopping)
        return;
    stopping = true;
    watchdogTimer.stop();
    notifier.notify("STOPPING=1");
    writeJournal(JournalLevel::Info, QStringLiteral("Stopping: every channel writes out what it holds."));
    ChannelShutdown shutdown(registry);
    const QStringList unwritten = shutdown.stopAndFlush();
    if (!unwritten.isEmpty())
        writeJournal(JournalLevel::Error, QStringLiteral("These logs could not be written; their last lines are lost: ") +
                                              unwritten.join(QStringLiteral("; ")));
    shutdown.stopWorkers();
    // The workers have stopped: what waits for the broker goes now, or at the next start.
    publisher.finish();
    writeJournal(JournalLevel::Info, QStringLiteral("Stopped."));
    // Makes app.exec() in main() return; 1 tells the service manager that log lines were lost.
    QCoreApplication::exit(unwritten.isEmpty() ? 0 : 1);
}

void LoggerService::reload()
{
    // Waiting for a worker to come between two polls lets events in, a second
    // SIGHUP among them: it is served once this reading is done.
    if (reloading) {
        reloadAgain = true;
        return;
    }
    reloading = true;
    do {
        // Cleared before the reading, so that a SIGHUP arriving during it brings another round.
        // Three of them during one reading still add only one round.
        reloadAgain = false;
        if (!stopping)
            readConfigurationAgain();
    } while (reloadAgain);
    reloading = false;
}

void LoggerService::readConfigurationAgain()
{
    // systemd holds the service to be reloading until READY=1 follows, so every path through this
    // method has to reach the last line.
    notifier.notify("RELOADING=1");
    const ChannelReload::Changes changes = channelReload.reload();
    for (const QString &problem : changes.problems)
        writeJournal(JournalLevel::Warning, problem);
    const auto listed = [](const QStringList &names) {
        return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
    };
    writeJournal(JournalLevel::Info, QStringLiteral("Configuration read again: started %1; stopped %2; restarted %3.")
                                         .arg(listed(changes.started), listed(changes.stopped),
                                              listed(changes.restarted)));
    // Unchanged settings are not applied again, so a SIGHUP meant for the channels leaves the
    // publisher alone.
    if (const PublishSettings settings = readPublishSettings(); !(settings == publishSettings)) {
        publishSettings = settings;
        publisher.apply(settings);
    }
    notifier.notify("READY=1");
}

QStringList LoggerService::hungPorts() const
{
    // Without a watchdog the limit would be 0 and a busy worker would soon seem hung;
    // tellWatchdog() is only run when there is one. With 30000 ms, a round 30000 ms ago still
    // passes and one 30001 ms ago does not.
    const int64_t limitMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(notifier.watchdogTime()).count();
    const int64_t now = MonotonicClock::counter();
    QStringList hung;
    for (int port = 0; port < registry.portCount(); ++port) {
        const PortWorker *worker = registry.worker(port);
        // A worker that sleeps (until a poll is due, or parked) is not stuck.
        if (worker && worker->isRunning() && !worker->isWaiting() &&
            MonotonicClock::elapsedMs(worker->lastRound(), now) > limitMs)
            hung << registry.ports().at(port);
    }
    return hung;
}

void LoggerService::tellWatchdog()
{
    // While a port hangs, WATCHDOG=1 is left out, so systemd sees the time run out. The journal
    // gets a line only when the list differs from that of the last tick; an empty list resets
    // this, so a port that hangs again is told again.
    const QStringList hung = hungPorts();
    if (hung.isEmpty()) {
        notifier.notify("WATCHDOG=1");
    } else if (hung != reportedHung) {
        writeJournal(JournalLevel::Error,
                     QStringLiteral("The worker of %1 has not come round within the watchdog time.")
                         .arg(hung.join(QStringLiteral(", "))));
    }
    reportedHung = hung;
}

void LoggerService::showPublishStatus(const PublishStatus &status)
{
    // Only a change of state is told, not a new text within the same state. The initial Off
    // therefore gives no line.
    if (status.state == publishState)
        return;
    publishState = status.state;
    const bool trouble = status.state == PublishStatus::State::Waiting || status.state == PublishStatus::State::Refused;
    writeJournal(trouble ? JournalLevel::Warning : JournalLevel::Notice, status.text());
}
