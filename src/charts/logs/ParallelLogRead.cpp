#include "charts/logs/ParallelLogRead.h"

#include "charts/logs/LogFileParts.h"
#include "charts/logs/OrderedParts.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

struct Item {
    int file = 0;
    LogFilePart part;
    bool lastOfFile = true;
    qint64 bytes = 0; // of the file that the part covers
};

// The sizes of the files, asked on a few threads for a long run (a month of
// one-minute files is tens of thousands of them).
std::vector<qint64> sizesOf(const QStringList &paths, int threads)
{
    constexpr qsizetype FilesPerThread = 1024;
    std::vector<qint64> sizes(size_t(paths.size()));
    const qsizetype count = std::clamp<qsizetype>(paths.size() / FilesPerThread, 1, threads);
    const qsizetype share = (paths.size() + count - 1) / count;
    const auto askSizes = [&](qsizetype from) {
        for (qsizetype file = from; file < std::min(paths.size(), from + share); ++file)
            sizes[size_t(file)] = QFileInfo(paths[file]).size();
    };
    std::vector<std::thread> askers;
    for (qsizetype part = 1; part < count; ++part)
        askers.emplace_back(askSizes, part * share);
    askSizes(0);
    for (std::thread &asker : askers)
        asker.join();
    return sizes;
}

// The parts of every file in reading order, and the bytes of the files after each.
std::vector<Item> itemsOf(const QStringList &paths, qint64 partBytes, int threads, std::vector<qint64> &bytesAfter)
{
    std::vector<Item> items;
    bytesAfter.assign(size_t(paths.size()), 0);
    const std::vector<qint64> sizes = sizesOf(paths, threads);
    for (int file = 0; file < paths.size(); ++file) {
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

int threadsOf(const Settings &settings)
{
    return std::max(1, settings.threads > 0 ? settings.threads : QThread::idealThreadCount());
}

qint64 aheadBytes(const Settings &settings)
{
    // Besides one part per thread: the joiner only copies, so a few more keep every thread busy.
    constexpr qint64 AheadOfThreads = 4;
    return (threadsOf(settings) + AheadOfThreads) * std::max<qint64>(settings.partBytes, 1);
}

void run(const QStringList &paths, const Receiver &receiver, const Settings &settings)
{
    std::vector<qint64> bytesAfter;
    const std::vector<Item> items = itemsOf(paths, settings.partBytes, threadsOf(settings), bytesAfter);
    std::vector<qint64> partBytes;
    for (const Item &item : items)
        partBytes.push_back(item.bytes);
    ReadLogPart file;
    const auto read = [&](size_t i) { return readItem(paths[items[i].file], items[i]); };
    const auto take = [&](size_t i, ReadLogPart &&part) {
        const Item &item = items[i];
        if (item.part.begin == 0) {
            receiver.starting(item.file);
            file = std::move(part);
        } else {
            joinLogPart(file, std::move(part));
        }
        if (!item.lastOfFile)
            return true;
        const qint64 recordBytes = file.fileBytes;
        LoadedLog log = file.finished ? std::move(file.log) : finishedLog(std::move(file));
        file = ReadLogPart();
        log.pointsAhead = pointsAhead(log, recordBytes, bytesAfter[size_t(item.file)]);
        return receiver.take(item.file, std::move(log));
    };
    OrderedParts::read<ReadLogPart>(partBytes, threadsOf(settings), aheadBytes(settings), read, take);
}

} // namespace ParallelLogRead
