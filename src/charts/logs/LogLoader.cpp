#include "charts/logs/LogLoader.h"

#include "charts/logs/ParallelLogRead.h"
#include "charts/logs/ParallelTableRead.h"
#include "charts/logs/RunCurve.h"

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

// A file told to the window, or (index -1) the joined points of the run's files told before.
struct LogLoader::Entry {
    int index = -1;
    LoadedLog log;
    bool joined = false;
    std::unique_ptr<RunCurve> run;
};

struct LogLoader::Batch {
    std::vector<Entry> entries;
    size_t points = 0;

    void addRun(RunCurve &run)
    {
        if (run.files() == 0)
            return;
        run.sumUp();
        Entry entry;
        entry.run = std::make_unique<RunCurve>(std::move(run));
        run = RunCurve();
        entries.push_back(std::move(entry));
    }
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

void LogLoader::deliver(Entry &entry, const QStringList &paths)
{
    if (entry.run) {
        // After a cancel, only the files already told keep their points.
        const int files = cancelled ? toldOfRun : entry.run->files();
        toldOfRun = 0;
        if (files > 0) {
            LoadedLog log = entry.run->take(files);
            emit runLoaded(log);
        }
        return;
    }
    if (cancelled)
        return;
    emit fileStarted(entry.index, int(paths.size()), paths[entry.index]);
    if (cancelled)
        return;
    emit fileLoaded(entry.log);
    if (entry.joined)
        ++toldOfRun;
}

void LogLoader::handOver(std::shared_ptr<Batch> batch, const QStringList &paths)
{
    QMetaObject::invokeMethod(this, [this, batch, paths] {
        for (Entry &entry : batch->entries)
            deliver(entry, paths);
        inFlight.release();
    }, Qt::QueuedConnection);
}

void LogLoader::start(std::function<QStringList()> listFiles)
{
    cancel();
    join();
    cancelled = false;
    toldOfRun = 0;
    inFlight.acquire(inFlight.available());
    // One batch at a time is with the window.
    inFlight.release();
    worker = std::thread([this, listFiles = std::move(listFiles)] {
        const QStringList paths = listFiles();
        auto pending = std::make_shared<Batch>();
        RunCurve run;
        ParallelLogRead::Receiver receiver;
        QElapsedTimer sinceTold;
        QElapsedTimer sinceHanded;
        sinceHanded.start();
        receiver.starting = [&](int index) {
            // What was read before goes to the window first when it is free, so the
            // progress names the file now being read last.
            if (!pending->entries.empty() && sinceHanded.elapsed() >= HandedEveryMs && inFlight.tryAcquire()) {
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
            Entry entry;
            entry.joined = run.absorb(log);
            if (!entry.joined) {
                // The run's points come before what ends it, which may start the next run.
                pending->addRun(run);
                entry.joined = run.absorb(log);
            }
            if (!entry.joined) {
                pending->points += pointsOf(log);
                for (LogSeries &series : log.series)
                    series.points.sumUp();
            }
            entry.index = index;
            entry.log = std::move(log);
            pending->entries.push_back(std::move(entry));
            // Handed over once the batch is full, or when the window is free and has
            // waited a moment; the first file at once.
            const bool full = pending->entries.size() >= MostFilesHanded || pending->points >= MostPointsHanded;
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
        // What was joined goes to the window even after a cancel: the files it told keep their points.
        pending->addRun(run);
        if (!pending->entries.empty()) {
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

void LogLoader::startTable(const QString &path)
{
    cancel();
    join();
    cancelled = false;
    worker = std::thread([this, path] {
        auto table = std::make_shared<std::optional<CsvTable>>(
            ParallelTableRead::read(path, ParallelTableRead::DefaultSettings, [this] { return cancelled.load(); }));
        // Summed up here, so the window's first picture of the curves need not.
        if (*table)
            for (CurvePoints &column : (*table)->columns)
                column.sumUp();
        QMetaObject::invokeMethod(this, [this, table] {
            if (worker.joinable())
                worker.join();
            if (*table && !cancelled)
                emit tableLoaded(**table);
            emit finished();
        }, Qt::QueuedConnection);
    });
}

void LogLoader::cancel()
{
    cancelled = true;
}
