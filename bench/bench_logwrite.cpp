// What keeping the data logs on the disk costs: 247 channels read every second and
// 20 channels every 10 ms, logged in real time as a port worker logs them (each line
// within a third of a second in its file, every file synced every two seconds by the
// FileSyncer). Figures: write calls and syncs per second, the CPU of the logging
// thread and of the syncer, and the time the disk took for the syncs; beside the
// batches the logs were written in before (every 50 seconds, never synced), fed the
// same lines as fast as they can be made.
#include "acquisition/logs/DataLog.h"
#include "acquisition/logs/FileSyncer.h"
#include "bench/BenchTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double Start = 44986.5;
// Past the first rounds, which also sync the folders of the files made.
constexpr double WarmUpSeconds = 6;
constexpr double MeasuredSeconds = 10;
constexpr double ReferenceSampleSeconds = 200; // four batches of every channel
constexpr double BatchSeconds = 50;

struct Case {
    const char *name;
    int channels;
    double intervalSeconds;
};

double at(double seconds)
{
    return roundToLogTime(Start + seconds / 86400.0);
}

std::vector<std::unique_ptr<ChannelSlot>> freshChannels(int count, const QString &directory)
{
    std::vector<std::unique_ptr<ChannelSlot>> logged;
    for (int i = 0; i < count; ++i) {
        auto slot = std::make_unique<ChannelSlot>();
        slot->directory = directory;
        slot->channelName = QStringLiteral("Channel%1").arg(i);
        slot->titleName = slot->channelName;
        slot->decimalsIndex = 1;
        slot->newFileInterval = 60;
        slot->newFolderInterval = 24;
        slot->folderNumber = 1;
        slot->fileNumber = 1;
        slot->folderStart = Start;
        logged.push_back(std::move(slot));
    }
    return logged;
}

// write(2) calls of the process so far (every file write is one: the logs write unbuffered).
long long writeCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Snapshot {
    double wall = 0;
    long long writes = 0;
    FileSyncer::Figures synced;
};

Snapshot snapshot()
{
    return {std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), writeCalls(),
            FileSyncer::shared().figures()};
}

// Logs the channels in real time, each at its own phase of the interval, as a worker
// would; takes the figures at the end of the warm-up and at the end. loggerCpu: the
// CPU seconds the logging took in between (not the sleeps between the values).
void logInRealTime(std::vector<std::unique_ptr<ChannelSlot>> &logged, double intervalSeconds, Snapshot &first,
                   Snapshot &last, double &loggerCpu)
{
    std::vector<int> lineNumbers(logged.size(), 0);
    const Clock::time_point begin = Clock::now();
    const auto step = std::chrono::duration<double>(intervalSeconds / double(logged.size()));
    bool warm = false;
    for (long long k = 0;; ++k) {
        const auto due = begin + std::chrono::duration_cast<Clock::duration>(step * double(k));
        const double sinceStart = std::chrono::duration<double>(due - begin).count();
        if (!warm && sinceStart >= WarmUpSeconds) {
            warm = true;
            first = snapshot();
        }
        if (sinceStart > WarmUpSeconds + MeasuredSeconds)
            break;
        std::this_thread::sleep_until(due);
        const size_t channel = size_t(k % (long long)logged.size());
        const double cpuBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        appendLogSample(*logged[channel], lineNumbers[channel],
                        Sample{at(sinceStart), k % 1000 + 0.5, QString::number(k % 1000) + ".5"}, at(sinceStart),
                        QStringLiteral("."));
        if (warm)
            loggerCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
    }
    last = snapshot();
}

// How the logs were written before: a channel's lines kept in memory and appended in
// one batch per 50 seconds, the file opened and closed each time, nothing synced.
// Returns the write calls made.
long long logInBatches(int channels, double intervalSeconds, const QString &directory)
{
    std::vector<QString> pending(static_cast<size_t>(channels));
    std::vector<double> lastWrite(static_cast<size_t>(channels), -BatchSeconds);
    std::vector<int> lineNumbers(static_cast<size_t>(channels), 0);
    QDir().mkpath(directory);
    long long writes = 0;
    const auto samples = (long long)(ReferenceSampleSeconds / intervalSeconds) * channels;
    for (long long k = 0; k < samples; ++k) {
        const size_t channel = size_t(k % channels);
        const double sinceStart = double(k) * intervalSeconds / channels;
        pending[channel] += QString::number(lineNumbers[channel]++) + ';' + formatLogTime(at(sinceStart), ".") + ';'
                            + QString::number(k % 1000) + ".5\r\n";
        if (sinceStart - lastWrite[channel] <= BatchSeconds)
            continue;
        lastWrite[channel] = sinceStart;
        QFile file(QDir(directory).filePath(QStringLiteral("Channel%1.txt").arg(channel)));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(pending[channel].toLocal8Bit()) > 0)
            ++writes;
        pending[channel].clear();
    }
    return writes;
}

void measure(const Case &bench)
{
    QTemporaryDir logs;
    auto logged = freshChannels(bench.channels, logs.path());
    Snapshot first;
    Snapshot last;
    double loggerSeconds = 0;
    std::thread logger([&] { logInRealTime(logged, bench.intervalSeconds, first, last, loggerSeconds); });
    logger.join();

    const double wall = last.wall - first.wall;
    const double syncs = double(last.synced.files - first.synced.files) / wall;
    const double writes = double(last.writes - first.writes) / wall;
    const double loggerCpu = loggerSeconds / wall * 100;
    const double syncerCpu = double((last.synced.cpu - first.synced.cpu).count()) / 1e9 / wall * 100;
    const double diskMs = double((last.synced.busy - first.synced.busy).count()) / 1e6 / wall;

    const double referenceStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const long long referenceWrites =
        logInBatches(bench.channels, bench.intervalSeconds, QDir(logs.path()).filePath(QStringLiteral("reference")));
    const double referenceCpu = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - referenceStart) / ReferenceSampleSeconds * 100;

    std::printf("%s: %.0f write calls/s, %.1f syncs/s (%lld failed), logging thread %.2f %%, syncer %.2f %% "
                "of a core, disk %.1f ms/s; in 50 s batches %.2f writes/s, %.2f %%\n",
                bench.name, writes, syncs, (long long)(last.synced.failed - first.synced.failed), loggerCpu,
                syncerCpu, diskMs, double(referenceWrites) / ReferenceSampleSeconds, referenceCpu);
    printBenchRow(formatted("log writes at %s: write calls/s, syncs/s", bench.name),
                  formatted("%.0f, %.1f", writes, syncs),
                  formatted("%.1f, 0 (50 s batches)", double(referenceWrites) / ReferenceSampleSeconds),
                  "lines in the file within 1 s, on the disk within 5 s");
    printBenchRow(formatted("log CPU at %s: logging, syncer; disk busy syncing", bench.name),
                  formatted("%.2f %% + %.2f %%; %.1f ms/s", loggerCpu, syncerCpu, diskMs),
                  formatted("%.2f %%", referenceCpu), "-");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const Case &bench : {Case{"247 channels x 1 s", 247, 1.0}, Case{"20 channels x 10 ms", 20, 0.01}})
        measure(bench);
    return 0;
}
