#pragma once

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Parts of a reading done on a pool of threads and handed on in their order,
// the next one as soon as it is read. Only a bounded number of bytes is read
// ahead of the part handed on, so a long reading never piles up in memory.
namespace OrderedParts {

// The parts read so far, each in its own slot: a worker only puts a finished part
// in its slot, nothing grows while the lock is held. Parts are read ahead of the
// one taken up to a number of bytes, so many small parts are read ahead as a
// few large ones are.
template <typename Part>
class Slots {
public:
    Slots(const std::vector<qint64> &partBytes, qint64 aheadBytes)
        : bytes(partBytes), parts(partBytes.size()), ahead(aheadBytes) {}

    // The next part for a worker, or false when there is none or reading stopped.
    bool nextItem(size_t &item)
    {
        std::unique_lock lock(mutex);
        ++waitingForRoom;
        room.wait(lock, [&] {
            return stopped || next >= parts.size() || next == taken || bytesAhead + bytes[next] <= ahead;
        });
        --waitingForRoom;
        if (stopped || next >= parts.size())
            return false;
        bytesAhead += bytes[next];
        item = next++;
        // The room one taken part left may hold more than one small part: pass it on.
        const bool moreRoom = next < parts.size() && bytesAhead + bytes[next] <= ahead;
        lock.unlock();
        if (moreRoom)
            room.notify_one();
        return true;
    }
    void put(size_t item, Part &&part)
    {
        auto read = std::make_unique<Part>(std::move(part));
        bool awaited = false;
        {
            std::lock_guard lock(mutex);
            parts[item] = std::move(read);
            awaited = item == taken;
        }
        // Only the taker waits here, and only for the part after the last it took.
        if (awaited)
            ready.notify_one();
    }
    Part take(size_t item)
    {
        std::unique_ptr<Part> read;
        bool wake = false;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return parts[item] != nullptr; });
            read = std::move(parts[item]);
            taken = item + 1;
            bytesAhead -= bytes[item];
            // Threads that wait for room are woken once half the room is free again (or
            // the next part to take is not read yet), not for every small part taken:
            // waking one for each costs more than reading a small file.
            wake = waitingForRoom > 0 && (bytesAhead <= ahead / 2 || next == taken);
        }
        if (wake)
            room.notify_all();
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
    const std::vector<qint64> &bytes;
    std::vector<std::unique_ptr<Part>> parts;
    qint64 ahead = 0;
    qint64 bytesAhead = 0;
    int waitingForRoom = 0;
    size_t next = 0;
    size_t taken = 0;
    bool stopped = false;
};

// Reads part i (of partBytes[i] bytes) as read(i) on `threads` threads and hands
// each to take(i, Part &&) in order on the calling thread; take returning false
// stops the reading.
template <typename Part, typename Read, typename Take>
void read(const std::vector<qint64> &partBytes, int threads, qint64 aheadBytes, const Read &read, const Take &take)
{
    Slots<Part> reads(partBytes, aheadBytes);
    std::vector<std::thread> workers;
    for (int i = 0; i < std::min<int>(threads, int(partBytes.size())); ++i)
        workers.emplace_back([&] {
            size_t item = 0;
            while (reads.nextItem(item))
                reads.put(item, read(item));
        });
    for (size_t i = 0; i < partBytes.size(); ++i)
        if (!take(i, reads.take(i)))
            break;
    reads.stop();
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace OrderedParts
