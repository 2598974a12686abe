/*
 * Derives the shown figures from counters that only a reset starts over. portFigures() chooses the
 * baseline and the time span once, then exchangeFigures() does the same arithmetic for the port's
 * total and for each slave. Counts and response times come from the later snapshot alone; the
 * earlier one matters only to the rates.
 */
#include "acquisition/statistics/StatisticsFigures.h"

#include <algorithm>

namespace {

constexpr double MicrosPerSecond = 1e6;

std::optional<double> inMs(const std::optional<double> &micros)
{
    return micros ? std::optional<double>(*micros / 1000.0) : std::nullopt;
}

// A slave missing from the baseline gets default-constructed counters. They are static because a
// reference is returned; any other result points into shot and lives no longer than it does.
const ExchangeCounters &countersOf(const PortStatistics::Snapshot *shot, uint8_t slaveId)
{
    static const ExchangeCounters none;
    if (!shot)
        return none;
    for (const PortStatistics::SlaveCounters &slave : shot->slaves) {
        if (slave.slaveId == slaveId)
            return slave.counters;
    }
    return none;
}

} // namespace

ExchangeFigures exchangeFigures(const ExchangeCounters &now, const ExchangeCounters &before, double seconds,
                                bool serialLine)
{
    ExchangeFigures figures;
    figures.requests = now.requests;
    figures.answers = now.answers;
    figures.timeOuts = now.timeOuts;
    figures.checksumErrors = now.checksumErrors;
    figures.exceptions = now.exceptions;
    figures.invalidAnswers = now.invalidAnswers;
    figures.medianMs = inMs(now.responseTimes.percentile(0.5));
    figures.p99Ms = inMs(now.responseTimes.percentile(0.99));
    const std::optional<uint64_t> largest = now.responseTimes.maximum();
    figures.maxMs = largest ? std::optional<double>(double(*largest) / 1000.0) : std::nullopt;
    if (seconds > 0) {
        // The counters are unsigned, so the minimum keeps a smaller new count from wrapping:
        // before 120 and now 100 gives 100 - 100 = 0.
        figures.requestsPerSecond = double(now.requests - std::min(before.requests, now.requests)) / seconds;
        if (serialLine) {
            const uint64_t wire = now.wireNanoseconds - std::min(before.wireNanoseconds, now.wireNanoseconds);
            // 250,000,000 ns on the wire in 1 s gives 25 percent.
            figures.lineBusyPercent = 100.0 * double(wire) / (seconds * 1e9);
        }
    } else if (serialLine) {
        // Without elapsed time a serial line reads 0, so an empty value is left to mean a port
        // that is not serial.
        figures.lineBusyPercent = 0.0;
    }
    return figures;
}

PortFigures portFigures(const QString &port, const PortStatistics::Snapshot &now,
                        const PortStatistics::Snapshot *before)
{
    // The baseline must also be strictly earlier, or the span would be zero. Without one, the span
    // starts at countingSince.
    const bool sameCounting = before && before->resets == now.resets && before->takenAt < now.takenAt;
    const PortStatistics::Snapshot *base = sameCounting ? before : nullptr;
    const int64_t from = base ? base->takenAt : now.countingSince;
    const double seconds = double(std::max<int64_t>(now.takenAt - from, 0)) / MicrosPerSecond;

    PortFigures figures;
    figures.port = port;
    figures.serialLine = now.serialLine;
    figures.countedSeconds = double(std::max<int64_t>(now.takenAt - now.countingSince, 0)) / MicrosPerSecond;
    const ExchangeCounters baseTotal = base ? base->total() : ExchangeCounters();
    figures.total = exchangeFigures(now.total(), baseTotal, seconds, now.serialLine);
    for (const PortStatistics::SlaveCounters &slave : now.slaves) {
        figures.slaves.append(SlaveFigures{
            slave.slaveId, exchangeFigures(slave.counters, countersOf(base, slave.slaveId), seconds, now.serialLine)});
    }
    return figures;
}
