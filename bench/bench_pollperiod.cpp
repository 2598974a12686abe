// How closely a port worker keeps its channels' read intervals, and how many
// polls one Modbus TCP node gets through, beside a plain libmodbus client with
// an absolute schedule on the same simulator in the same run:
//   - channels at 10, 100 and 1000 ms on one port: mean period error, p99 jitter;
//   - 20 channels at 10 ms on one port: requests per second of the 2000 asked.
// Each poll is timed at its request (the worker's lastPollCounter).
#include "BenchChannel.h"
#include "BenchTable.h"
#include "EngineReport.h"
#include "MonotonicClock.h"
#include "PollStats.h"
#include "PortRegistry.h"
#include "PortWorker.h"
#include "ReferenceClient.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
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
        starts[slot].push_back(double(worker->channelSlots[slot].lastPollCounter) / 1000.0);
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, int, int, double, double, const QString &, uint32_t) override {}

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

// Polls one channel per interval on one port of a fresh registry for `seconds`.
std::vector<std::vector<double>> runWorker(int port, const std::vector<uint32_t> &intervals, double seconds)
{
    QTemporaryDir logs;
    const PortWorker *current = nullptr;
    RequestTimes report(current);
    PortRegistry registry(&report);
    const int index = registry.registerPort(QStringLiteral("127.0.0.1:%1").arg(port));
    PortWorker &worker = *registry.workers[index];
    current = &worker;
    makeTcpPort(worker, port);
    for (size_t i = 0; i < intervals.size(); ++i) {
        const QString name = QStringLiteral("C%1").arg(i);
        registry.channelNames[index].append(name);
        startBenchChannel(worker, int(i), name, int(i % 10), intervals[i], logs.path());
    }
    worker.runningChannels = int(intervals.size());
    if (!worker.openPort()) {
        std::fprintf(stderr, "cannot connect to the simulator on %d\n", port);
        return {};
    }
    QThread::msleep(unsigned(seconds * 1000));
    worker.stop();
    return report.take(intervals.size());
}

double requestsPerSecond(const std::vector<std::vector<double>> &starts, double seconds)
{
    size_t total = 0;
    for (const auto &times : starts)
        total += times.size();
    return double(total) / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double periodSeconds = argc > 1 ? std::atof(argv[1]) : 12.0;
    const double throughputSeconds = 5.0;
    Simulator simulator;
    if (!simulator.isReady())
        return 1;

    const std::vector<uint32_t> intervals = {10, 100, 1000};
    const auto ours = runWorker(simulator.port(), intervals, periodSeconds);
    const auto reference = runReferenceClient("127.0.0.1", simulator.port(), intervals, periodSeconds);
    if (ours.size() != intervals.size() || reference.size() != intervals.size())
        return 1;

    std::printf("%.0f s on one Modbus TCP port (loopback simulator), channels at 10, 100 and 1000 ms\n",
                periodSeconds);
    std::printf("%-9s %22s %22s\n", "interval", "Kestrova polls/err/p99", "reference polls/err/p99");
    for (size_t i = 0; i < intervals.size(); ++i) {
        const PollStats k = pollStats(ours[i], intervals[i]);
        const PollStats r = pollStats(reference[i], intervals[i]);
        std::printf("%6u ms %6zu %+7.3f %7.2f %6zu %+7.3f %7.2f\n", intervals[i], k.polls, k.meanErrorMs,
                    k.p99JitterMs, r.polls, r.meanErrorMs, r.p99JitterMs);
        printBenchRow(formatted("poll period at %u ms: mean error, p99 jitter", intervals[i]),
                      formatted("%+.3f ms, %.2f ms", k.meanErrorMs, k.p99JitterMs),
                      formatted("%+.3f ms, %.2f ms", r.meanErrorMs, r.p99JitterMs),
                      "within +-0.1 ms; p99 no worse than the reference");
    }

    const std::vector<uint32_t> twentyFast(20, 10);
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
