#pragma once

#include "acquisition/statistics/PortStatistics.h"
#include "acquisition/statistics/StatisticsFigures.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// Keeps the last snapshot of every port, so that each round of figures has the
// rates of the time since the round before (the statistics window takes one
// round a second). Counting itself stays with the ports.
class StatisticsTracker {
public:
    struct Port {
        QString name;
        const PortStatistics *statistics = nullptr;
    };

    // The figures of every port at `now` (monotonic counter, µs), in the order given.
    QList<PortFigures> refresh(const QList<Port> &ports, int64_t now);
    // The figures of the last round.
    const QList<PortFigures> &lastFigures() const { return figures; }

private:
    QHash<const PortStatistics *, PortStatistics::Snapshot> previous;
    QList<PortFigures> figures;
};
