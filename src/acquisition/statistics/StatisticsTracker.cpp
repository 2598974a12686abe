/*
 * Pairs each port's new snapshot with the one from the round before, matched by the address of its
 * statistics object.
 */
#include "acquisition/statistics/StatisticsTracker.h"

QList<PortFigures> StatisticsTracker::refresh(const QList<Port> &ports, int64_t now)
{
    QHash<const PortStatistics *, PortStatistics::Snapshot> taken;
    figures.clear();
    for (const Port &port : ports) {
        const PortStatistics::Snapshot shot = port.statistics->snapshot(now);
        const auto earlier = previous.constFind(port.statistics);
        figures.append(portFigures(port.name, shot, earlier == previous.constEnd() ? nullptr : &*earlier));
        taken.insert(port.statistics, shot);
    }
    // Replacing the whole map drops ports absent from this round; one that returns starts without
    // a baseline.
    previous = std::move(taken);
    return figures;
}
