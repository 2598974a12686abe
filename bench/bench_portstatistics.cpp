// What counting a port's requests costs: the time one exchange takes to note
// (lock, counters, histogram, wire time) against a bare uncontended lock, the
// fixed memory per slave asked, and a snapshot of 247 slaves as the statistics
// window takes one each second; also with the GUI thread taking snapshots all the while.
#include "acquisition/statistics/PortStatistics.h"
#include "bench/BenchTable.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsEach(Clock::time_point start, int count)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

SerialSettings line9600()
{
    SerialSettings settings;
    settings.baudRate = 9600;
    settings.parity = 2;
    settings.stopBits = 0;
    return settings;
}

double noteCost(PortStatistics &statistics, int count)
{
    const QByteArray request = QByteArray::fromHex("010300000001840a");
    const QByteArray answer = QByteArray::fromHex("010302000a3843");
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        statistics.noteExchange(uint8_t(1 + i % 4), request, answer, ParseStatus::Good, 9000 + (i % 5000));
    return nanosecondsEach(start, count);
}

} // namespace

int main()
{
    constexpr int Count = 2'000'000;
    PortStatistics statistics(0);
    statistics.setSerialLine(line9600());
    noteCost(statistics, 10000); // the slaves' counters are made
    const double note = noteCost(statistics, Count);

    QMutex bare;
    const auto lockStart = Clock::now();
    for (int i = 0; i < Count; ++i) {
        bare.lock();
        bare.unlock();
    }
    const double lockOnly = nanosecondsEach(lockStart, Count);

    // The GUI thread takes snapshots without pause while the worker counts.
    std::atomic<bool> done{false};
    int snapshots = 0;
    std::thread gui([&] {
        while (!done.load()) {
            statistics.snapshot(0);
            ++snapshots;
        }
    });
    const double contended = noteCost(statistics, Count / 4);
    done = true;
    gui.join();

    PortStatistics many(0);
    for (int slave = 1; slave <= 247; ++slave)
        many.noteExchange(uint8_t(slave), QByteArray(8, 'x'), QByteArray(7, 'x'), ParseStatus::Good, 1000);
    constexpr int Rounds = 200;
    const auto snapshotStart = Clock::now();
    for (int i = 0; i < Rounds; ++i)
        many.snapshot(0);
    const double snapshot = nanosecondsEach(snapshotStart, Rounds) / 1000.0;

    std::printf("noting one exchange: %.0f ns (a bare lock %.0f ns; %.0f ns while %d snapshots were taken); "
                "%zu bytes per slave; a snapshot of 247 slaves %.0f us\n",
                note, lockOnly, contended, snapshots, sizeof(ExchangeCounters), snapshot);
    printBenchRow("port statistics: noting one request and its answer", formatted("%.0f ns", note),
                  formatted("%.0f ns, an uncontended lock alone", lockOnly),
                  "under 1 us (a request takes 100 us or more)");
    printBenchRow("port statistics: the same while the window takes snapshots without pause",
                  formatted("%.0f ns", contended), "-", "under 1 us");
    printBenchRow("port statistics: memory per slave asked", formatted("%.1f KiB, fixed", sizeof(ExchangeCounters) / 1024.0),
                  "-", "no growth however long the port runs");
    printBenchRow("port statistics: one snapshot of 247 slaves (taken once a second)", formatted("%.0f us", snapshot),
                  "-", "under 10 ms");
    return 0;
}
