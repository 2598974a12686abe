#pragma once

#include "acquisition/statistics/ExchangeCounters.h"
#include "acquisition/statistics/PortStatistics.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What the statistics window shows of a slave or a port: the counts since the
// last reset, the response times, and the rates over the time between two
// snapshots (the request rate and, on a serial line, the share of that time the
// exchanges kept the wire busy).
struct ExchangeFigures {
    uint64_t requests = 0;
    uint64_t answers = 0;
    uint64_t timeOuts = 0;
    uint64_t checksumErrors = 0;
    uint64_t exceptions = 0;
    uint64_t invalidAnswers = 0;
    std::optional<double> medianMs; // none before the first answer
    std::optional<double> p99Ms;
    std::optional<double> maxMs;
    double requestsPerSecond = 0;
    std::optional<double> lineBusyPercent; // serial lines only
};

struct SlaveFigures {
    uint8_t slaveId = 0;
    ExchangeFigures figures;
};

struct PortFigures {
    QString port;
    bool serialLine = false;
    double countedSeconds = 0; // since the last reset
    ExchangeFigures total;
    QList<SlaveFigures> slaves;
};

// The figures of counters `now`, with the rates of what they gained over `before`
// in `seconds`.
ExchangeFigures exchangeFigures(const ExchangeCounters &now, const ExchangeCounters &before, double seconds,
                                bool serialLine);

// A port's figures from its snapshot `now`; the rates cover the time since
// `before`, or since the last reset when there is no earlier snapshot of the
// same counting (none, or a reset came between).
PortFigures portFigures(const QString &port, const PortStatistics::Snapshot &now,
                        const PortStatistics::Snapshot *before);
