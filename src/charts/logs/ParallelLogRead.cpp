#include "charts/logs/ParallelLogRead.h"

#include "charts/logs/LogFileParts.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Parts read ahead of the one being joined besides one per thread: the joiner
// only copies, so a few more keep every thread busy.
constexpr qint64 AheadOfThreads = 4;

struct Item {
    int file = 0;
    LogFilePart part;
    bool lastOfFile = true;
    qint64 bytes = 0; // of the file that the part covers
};

// The parts of every file in reading order, and the bytes of the files after each.
std::vector<Item> itemsOf(const QStringList &paths, qint64 partBytes, std::vector<qint64> &bytesAfter)
{
    std::vector<Item> items;
    bytesAfter.assign(size_t(paths.size()), 0);
    std::vector<qint64> sizes(size_t(paths.size()));
    for (int file = 0; file < paths.size(); ++file) {
        sizes[size_t(file)] = QFileInfo(paths[file]).size();
        const std::vector<LogFilePart> parts = logFileParts(sizes[size_t(file)], partBytes);
        for (size_t i = 0; i < parts.size(); ++i) {
            const qint64 end = std::min(parts[i].end, sizes[size_t(file)]);
            items.push_back(Item{file, parts[i], i + 1 == parts.size(), std::max<qint64>(0, end - parts[i].begin)});
        }
    }
    for (int file = int(paths.size()) - 2; file >= 0; --file)
        bytesAfter[size_t(file)] = bytesAfter[size_t(file) + 1] + sizes[size_t(file) + 1];
    return items;
}

// The parts read so far, each in its own slot: a worker only puts a finished part
// in its slot, nothing grows while the lock is held. Parts are read ahead of the
// one being joined up to a number of bytes, so many small files are read ahead
// as a few large parts are.
class PartSlots {
public:
    PartSlots(const std::vector<Item> &items, qint64 aheadBytes) : items(items), parts(items.size()), ahead(aheadBytes) {}

    // The next item for a worker, or false when there is none or reading stopped.
    bool nextItem(size_t &item)
    {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] {
            return stopped || next >= parts.size() || next == taken || bytesAhead + items[next].bytes <= ahead;
        });
        if (stopped || next >= parts.size())
            return false;
        bytesAhead += items[next].bytes;
        item = next++;
        // The room one joined part left may hold more than one small file: pass it on.
        const bool moreRoom = next < parts.size() && bytesAhead + items[next].bytes <= ahead;
        lock.unlock();
        if (moreRoom)
            room.notify_one();
        return true;
    }
    void put(size_t item, ReadLogPart &&part)
    {
        auto read = std::make_unique<ReadLogPart>(std::move(part));
        bool awaited = false;
        {
            std::lock_guard lock(mutex);
            parts[item] = std::move(read);
            awaited = item == taken;
        }
        // Only the joiner waits here, and only for the part after the last it took.
        if (awaited)
            ready.notify_one();
    }
    ReadLogPart take(size_t item)
    {
        std::unique_ptr<ReadLogPart> read;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return parts[item] != nullptr; });
            read = std::move(parts[item]);
            taken = item + 1;
            bytesAhead -= items[item].bytes;
        }
        // One more part may be read ahead now.
        room.notify_one();
        return std::move(*read);
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        room.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable room;
    const std::vector<Item> &items;
    std::vector<std::unique_ptr<ReadLogPart>> parts;
    qint64 ahead = 0;
    qint64 bytesAhead = 0;
    size_t next = 0;
    size_t taken = 0;
    bool stopped = false;
};

// A file read as one part is finished where it was read, at the same time as others.
ReadLogPart readItem(const QString &path, const Item &item)
{
    ReadLogPart read = readLogPart(path, item.part);
    if (item.part.begin > 0 || !item.lastOfFile)
        return read;
    ReadLogPart finished;
    finished.fileBytes = read.fileBytes;
    finished.log = finishedLog(std::move(read));
    finished.finished = true;
    return finished;
}

// Points the files after this one are expected to hold, at this file's points per byte.
qint64 pointsAhead(const LoadedLog &log, qint64 recordBytes, qint64 bytesAfter)
{
    if (log.series.empty() || recordBytes <= 0)
        return 0;
    return qint64(double(log.series.front().points.size()) / double(recordBytes) * double(bytesAfter));
}

} // namespace

namespace ParallelLogRead {

void run(const QStringList &paths, const Receiver &receiver, const Settings &settings)
{
    std::vector<qint64> bytesAfter;
    const std::vector<Item> items = itemsOf(paths, settings.partBytes, bytesAfter);
    const int threads = std::max(1, settings.threads > 0 ? settings.threads : QThread::idealThreadCount());
    PartSlots reads(items, (threads + AheadOfThreads) * std::max<qint64>(settings.partBytes, 1));
    std::vector<std::thread> workers;
    for (int i = 0; i < std::min<int>(threads, int(items.size())); ++i)
        workers.emplace_back([&] {
            size_t item = 0;
            while (reads.nextItem(item))
                reads.put(item, readItem(paths[items[item].file], items[item]));
        });

    ReadLogPart file;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item &item = items[i];
        if (item.part.begin == 0) {
            receiver.starting(item.file);
            file = reads.take(i);
        } else {
            joinLogPart(file, reads.take(i));
        }
        if (!item.lastOfFile)
            continue;
        const qint64 recordBytes = file.fileBytes;
        LoadedLog log = file.finished ? std::move(file.log) : finishedLog(std::move(file));
        file = ReadLogPart();
        log.pointsAhead = pointsAhead(log, recordBytes, bytesAfter[size_t(item.file)]);
        if (!receiver.take(item.file, std::move(log)))
            break;
    }
    reads.stop();
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace ParallelLogRead
