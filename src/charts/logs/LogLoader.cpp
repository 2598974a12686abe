#include "charts/logs/LogLoader.h"

#include "charts/logs/ParallelLogRead.h"

#include <memory>

namespace {
// Files read ahead of the one the receiver is taking.
constexpr int ReadAhead = 1;
} // namespace

LogLoader::LogLoader(QObject *parent) : QObject(parent) {}

LogLoader::~LogLoader()
{
    cancel();
    join();
}

void LogLoader::join()
{
    if (worker.joinable()) {
        // Wake a reader that waits for its previous file to be taken.
        inFlight.release(ReadAhead + 1);
        worker.join();
    }
}

void LogLoader::start(std::function<QStringList()> listFiles)
{
    cancel();
    join();
    cancelled = false;
    inFlight.acquire(inFlight.available());
    inFlight.release(ReadAhead + 1);
    worker = std::thread([this, listFiles = std::move(listFiles)] {
        const QStringList paths = listFiles();
        ParallelLogRead::Receiver receiver;
        receiver.starting = [this, &paths](int index) {
            QMetaObject::invokeMethod(this, [this, index, total = int(paths.size()), path = paths[index]] {
                if (!cancelled)
                    emit fileStarted(index, total, path);
            }, Qt::QueuedConnection);
        };
        receiver.take = [this](int, LoadedLog &&read) {
            inFlight.acquire();
            if (cancelled)
                return false;
            auto log = std::make_shared<LoadedLog>(std::move(read));
            QMetaObject::invokeMethod(this, [this, log] {
                if (!cancelled)
                    emit fileLoaded(*log);
                inFlight.release();
            }, Qt::QueuedConnection);
            return true;
        };
        if (!cancelled)
            ParallelLogRead::run(paths, receiver);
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
