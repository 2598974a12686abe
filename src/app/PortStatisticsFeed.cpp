/*
 * Polls the workers' statistics on a repeating timer and hands them to the tracker, whose results
 * figures() returns. The refreshed signal tells listeners that a new round is ready, and reset
 * ends with such a round, so cleared counts show without waiting for the timer.
 */
#include "app/PortStatisticsFeed.h"

#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"

#include <QTimer>

PortStatisticsFeed::PortStatisticsFeed(PortRegistry &portRegistry, QObject *parent)
    : QObject(parent), registry(portRegistry), timer(new QTimer(this))
{
    timer->setObjectName("statisticsRefreshTimer");
    timer->setInterval(RefreshMs);
    connect(timer, &QTimer::timeout, this, &PortStatisticsFeed::refresh);
    timer->start();
}

void PortStatisticsFeed::refresh()
{
    QList<StatisticsTracker::Port> ports;
    for (int index = 0; index < registry.portCount(); ++index) {
        // A port without a worker is left out of the round.
        if (PortWorker *worker = registry.worker(index))
            ports.append({registry.ports().at(index), &worker->statistics()});
    }
    tracker.refresh(ports, MonotonicClock::counter());
    emit refreshed();
}

void PortStatisticsFeed::reset()
{
    // One reading serves all ports, so their counting restarts at the same instant.
    const int64_t now = MonotonicClock::counter();
    for (int index = 0; index < registry.portCount(); ++index) {
        if (PortWorker *worker = registry.worker(index))
            worker->statistics().reset(now);
    }
    refresh();
}
