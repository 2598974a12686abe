// How closely a port worker keeps its channels' read intervals, and how many
// polls one Modbus TCP node gets through, beside a plain libmodbus client with
// an absolute schedule on the same simulator in the same run:
//   - one port with a channel at 10 ms, one at 100 ms and ten at 1000 ms (one
//     falling due with the others once a second, nine started later and apart):
//     mean period error, p99 jitter, and how late the requests came behind their
//     grid points. Kestrova and the reference take turns, several rounds each,
//     the order swapped every round, so that both meet the same machine;
//   - 20 channels at 10 ms on one port: requests per second of the 2000 asked.
// Each poll is timed at its request (the worker's lastPollCounter).
#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "bench/BenchChannel.h"
#include "bench/BenchTable.h"
#include "bench/PollStats.h"
#include "bench/ReferenceClient.h"
#include "bench/Simulator.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

// Keeps the request time of every delivered value, per slot. Called on the
// worker's thread, right after the poll, so the slot's counter is its own.
class RequestTimes final : public EngineReport {
public:
    explicit RequestTimes(const PortWorker *&worker) : worker(worker) {}

    void showChannelValue(const QString &channelName, const QString &) override
    {
        const int slot = channelName.mid(1).toInt();
        QMutexLocker lock(&mutex);
        starts[slot].push_back(double(worker->channelSlot(slot).lastPollCounter) / 1000.0);
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}

    std::vector<std::vector<double>> take(size_t channels)
    {
        QMutexLocker lock(&mutex);
        std::vector<std::vector<double>> result(channels);
        for (auto &[slot, times] : starts)
            result[size_t(slot)] = std::move(times);
        starts.clear();
        return result;
    }

private:
    const PortWorker *&worker;
    QMutex mutex;
    std::map<int, std::vector<double>> starts;
};

// Polls the channels on one port of a fresh registry for `seconds`; a channel
// with a start later than 0 is started that long after the port opened.
std::vector<std::vector<double>> runWorker(int port, const std::vector<ReferenceChannel> &channels, double seconds)
{
    QTemporaryDir logs;
    const PortWorker *current = nullptr;
    RequestTimes report(current);
    PortRegistry registry(&report);
    const int index = registry.registerPort(QStringLiteral("127.0.0.1:%1").arg(port));
    PortWorker &worker = *registry.worker(index);
    current = &worker;
    makeTcpPort(worker, port);
    std::multimap<uint32_t, int> later;
    for (size_t i = 0; i < channels.size(); ++i) {
        registry.channelNames(index).append(QStringLiteral("C%1").arg(i));
        if (channels[i].startMs == 0)
            startBenchChannel(worker, int(i), QStringLiteral("C%1").arg(i), int(i % 10), channels[i].intervalMs,
                              logs.path());
        else
            later.emplace(channels[i].startMs, int(i));
    }
    worker.runningChannels = int(channels.size());
    if (!worker.openPort()) {
        std::fprintf(stderr, "cannot connect to the simulator on %d\n", port);
        return {};
    }
    const auto begin = std::chrono::steady_clock::now();
    for (const auto &[startMs, i] : later) {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(startMs));
        startBenchChannel(worker, i, QStringLiteral("C%1").arg(i), i % 10, channels[size_t(i)].intervalMs,
                          logs.path());
    }
    std::this_thread::sleep_until(begin + std::chrono::microseconds(int64_t(seconds * 1e6)));
    worker.stop();
    return report.take(channels.size());
}

double requestsPerSecond(const std::vector<std::vector<double>> &starts, double seconds)
{
    size_t total = 0;
    for (const auto &times : starts)
        total += times.size();
    return double(total) / seconds;
}

// The channels of the poll period runs: one at 10 ms, one at 100 ms and one at
// 1000 ms, started together (so they fall due together once a second), and nine
// more at 1000 ms started 105, 205, ... 905 ms later, halfway between two polls of
// the 10 ms channel. Kestrova starts those from this thread a little after the
// time asked; halfway, that still keeps them apart from the others' polls, as in
// the reference.
std::vector<ReferenceChannel> periodChannels()
{
    std::vector<ReferenceChannel> channels{{10, 0}, {100, 0}, {1000, 0}};
    for (uint32_t k = 1; k < 10; ++k)
        channels.push_back({1000, k * 100 + 5});
    return channels;
}

// Appends each channel's polls of one run to the runs of its interval.
void collect(std::map<uint32_t, std::vector<std::vector<double>>> &byInterval,
             const std::vector<ReferenceChannel> &channels, std::vector<std::vector<double>> &&starts)
{
    for (size_t i = 0; i < channels.size() && i < starts.size(); ++i)
        byInterval[channels[i].intervalMs].push_back(std::move(starts[i]));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double runSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 6;
    const double throughputSeconds = 5.0;
    Simulator simulator;
    if (!simulator.isReady())
        return 1;

    const std::vector<ReferenceChannel> channels = periodChannels();
    std::map<uint32_t, std::vector<std::vector<double>>> ours, reference;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                auto starts = runWorker(simulator.port(), channels, runSeconds);
                if (starts.empty())
                    return 1;
                collect(ours, channels, std::move(starts));
            } else {
                auto starts = runReferenceClient("127.0.0.1", simulator.port(), channels, runSeconds);
                if (starts.empty())
                    return 1;
                collect(reference, channels, std::move(starts));
            }
        }
    }

    std::printf("one Modbus TCP port (loopback simulator): a channel at 10 ms, one at 100 ms, ten at 1000 ms; "
                "%d rounds of %.0f s each for Kestrova and the reference, taking turns\n",
                rounds, runSeconds);
    std::printf("%-8s %-9s %7s %8s %7s %15s %9s\n", "interval", "", "periods", "mean err", "p99 jit",
                "late median/p99", ">1 ms late");
    for (const auto &[interval, runs] : ours) {
        const PollStats k = pollStats(runs, interval);
        const PollStats r = pollStats(reference[interval], interval);
        for (const auto &[who, stats] : {std::pair{"Kestrova", k}, std::pair{"reference", r}})
            std::printf("%5u ms  %-9s %7zu %+8.3f %7.2f %7.3f %7.3f %8.2f%%\n", interval, who, stats.periods,
                        stats.meanErrorMs, stats.p99JitterMs, stats.medianLatenessMs, stats.p99LatenessMs,
                        stats.lateOver1MsPercent);
        printBenchRow(formatted("poll period at %u ms: mean error, p99 jitter", interval),
                      formatted("%+.3f ms, %.2f ms", k.meanErrorMs, k.p99JitterMs),
                      formatted("%+.3f ms, %.2f ms", r.meanErrorMs, r.p99JitterMs),
                      "within +-0.1 ms; p99 no worse than the reference");
    }

    const std::vector<ReferenceChannel> twentyFast(20, ReferenceChannel{10, 0});
    const double oursRate = requestsPerSecond(runWorker(simulator.port(), twentyFast, throughputSeconds),
                                              throughputSeconds);
    const double referenceRate = requestsPerSecond(
        runReferenceClient("127.0.0.1", simulator.port(), twentyFast, throughputSeconds), throughputSeconds);
    std::printf("20 channels x 10 ms on one node: %.0f requests/s (reference %.0f) of 2000 asked\n", oursRate,
                referenceRate);
    printBenchRow("20 channels x 10 ms on one Modbus TCP node", formatted("%.0f requests/s", oursRate),
                  formatted("%.0f requests/s", referenceRate), "at least 1980 of 2000/s");
    return 0;
}
