#include "charts/logs/LogLoader.h"

#include "charts/logs/ParallelLogRead.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace {

// Files handed over together: small files of a long run reach the window in
// batches, so it wakes once for many of them, never for more points than it
// takes over in a few milliseconds.
constexpr size_t MostFilesHanded = 64;
constexpr size_t MostPointsHanded = size_t(1) << 20;
constexpr qint64 ToldEveryMs = 100;
constexpr qint64 HandedEveryMs = 10;

size_t pointsOf(const LoadedLog &log)
{
    size_t points = 0;
    for (const LogSeries &series : log.series)
        points += series.points.size();
    return points;
}

} // namespace

struct LogLoader::Batch {
    std::vector<int> indexes;
    std::vector<LoadedLog> logs;
    size_t points = 0;
};

LogLoader::LogLoader(QObject *parent) : QObject(parent) {}

LogLoader::~LogLoader()
{
    cancel();
    join();
}

void LogLoader::join()
{
    if (worker.joinable()) {
        // Wake a reader that waits for its batch to be taken.
        inFlight.release();
        worker.join();
    }
}

void LogLoader::handOver(std::shared_ptr<Batch> batch, const QStringList &paths)
{
    QMetaObject::invokeMethod(this, [this, batch, paths] {
        for (size_t i = 0; i < batch->logs.size() && !cancelled; ++i) {
            const int index = batch->indexes[i];
            emit fileStarted(index, int(paths.size()), paths[index]);
            if (!cancelled)
                emit fileLoaded(batch->logs[i]);
        }
        inFlight.release();
    }, Qt::QueuedConnection);
}

void LogLoader::start(std::function<QStringList()> listFiles)
{
    cancel();
    join();
    cancelled = false;
    inFlight.acquire(inFlight.available());
    // One batch at a time is with the window.
    inFlight.release();
    worker = std::thread([this, listFiles = std::move(listFiles)] {
        const QStringList paths = listFiles();
        auto pending = std::make_shared<Batch>();
        ParallelLogRead::Receiver receiver;
        QElapsedTimer sinceTold;
        QElapsedTimer sinceHanded;
        sinceHanded.start();
        receiver.starting = [&](int index) {
            // What was read before goes to the window first when it is free, so the
            // progress names the file now being read last.
            if (!pending->logs.empty() && sinceHanded.elapsed() >= HandedEveryMs && inFlight.tryAcquire()) {
                handOver(std::exchange(pending, std::make_shared<Batch>()), paths);
                sinceHanded.start();
            }
            // Every file handed over is told with it; a file is told before it is
            // read only when reading takes long enough for the progress to show.
            if (sinceTold.isValid() && sinceTold.elapsed() < ToldEveryMs)
                return;
            sinceTold.start();
            QMetaObject::invokeMethod(this, [this, index, total = int(paths.size()), path = paths[index]] {
                if (!cancelled)
                    emit fileStarted(index, total, path);
            }, Qt::QueuedConnection);
        };
        receiver.take = [&](int index, LoadedLog &&log) {
            pending->points += pointsOf(log);
            pending->indexes.push_back(index);
            pending->logs.push_back(std::move(log));
            // Handed over once the batch is full, or when the window is free and has
            // waited a moment; the first file at once.
            const bool full = pending->logs.size() >= MostFilesHanded || pending->points >= MostPointsHanded;
            const bool due = index == 0 || sinceHanded.elapsed() >= HandedEveryMs;
            if (!full && !due)
                return !cancelled;
            if (!inFlight.tryAcquire()) {
                if (!full)
                    return !cancelled;
                inFlight.acquire();
            }
            if (cancelled)
                return false;
            handOver(std::exchange(pending, std::make_shared<Batch>()), paths);
            sinceHanded.start();
            return true;
        };
        if (!cancelled)
            ParallelLogRead::run(paths, receiver);
        if (!pending->logs.empty() && !cancelled) {
            inFlight.acquire();
            handOver(pending, paths);
        }
        QMetaObject::invokeMethod(this, [this] {
            if (worker.joinable())
                worker.join();
            emit finished();
        }, Qt::QueuedConnection);
    });
}

void LogLoader::cancel()
{
    cancelled = true;
}
