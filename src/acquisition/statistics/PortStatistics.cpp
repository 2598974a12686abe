/*
 * Keeps exchange counters per slave id behind one mutex. noteExchange fills them, snapshot copies
 * them by value under the lock, so total() needs no lock, and reset discards them. The wire time
 * is fixed when an exchange is noted, from the line last set, so setSerialLine has to come before
 * the exchanges on that line.
 */
#include "acquisition/statistics/PortStatistics.h"

#include "acquisition/statistics/LineTiming.h"

#include <QMutexLocker>

#include <algorithm>

ExchangeCounters PortStatistics::Snapshot::total() const
{
    ExchangeCounters sum;
    for (const SlaveCounters &slave : slaves)
        sum.merge(slave.counters);
    return sum;
}

PortStatistics::PortStatistics(int64_t now) : countingSince(now) {}

void PortStatistics::setSerialLine(const std::optional<SerialSettings> &line)
{
    QMutexLocker locker(&lock);
    serialLine = line;
}

void PortStatistics::noteExchange(uint8_t slaveId, const QByteArray &request, const QByteArray &answer,
                                  ParseStatus status, int64_t responseMicros)
{
    const auto characters = uint64_t(request.size() + answer.size());

    QMutexLocker locker(&lock);
    const uint64_t wireTime = serialLine ? wireNanoseconds(*serialLine, characters) : 0;
    std::unique_ptr<ExchangeCounters> &counters = slaves[slaveId];
    if (!counters)
        counters = std::make_unique<ExchangeCounters>();
    // A negative time would turn into a huge unsigned number, so it counts as 0.
    counters->note(status, uint64_t(std::max<int64_t>(responseMicros, 0)), wireTime);
}

PortStatistics::Snapshot PortStatistics::snapshot(int64_t now) const
{
    Snapshot shot;
    QMutexLocker locker(&lock);
    shot.takenAt = now;
    shot.countingSince = countingSince;
    shot.resets = resets;
    shot.serialLine = serialLine.has_value();
    for (size_t id = 0; id < slaves.size(); ++id) {
        if (slaves[id])
            shot.slaves.append(SlaveCounters{uint8_t(id), *slaves[id]});
    }
    return shot;
}

void PortStatistics::reset(int64_t now)
{
    QMutexLocker locker(&lock);
    // The counters are freed, not zeroed: a slave is missing from snapshots until it is asked
    // again.
    for (std::unique_ptr<ExchangeCounters> &counters : slaves)
        counters.reset();
    countingSince = now;
    // Raised under the same lock as the clearing, so two snapshots with equal resets have no
    // clearing between them.
    ++resets;
}
