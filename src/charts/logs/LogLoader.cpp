#include "charts/logs/LogLoader.h"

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
        for (int i = 0; i < paths.size() && !cancelled; ++i) {
            inFlight.acquire();
            if (cancelled)
                break;
            QMetaObject::invokeMethod(this, [this, i, total = int(paths.size()), path = paths[i]] {
                if (!cancelled)
                    emit fileStarted(i, total, path);
            }, Qt::QueuedConnection);
            auto log = std::make_shared<LoadedLog>(loadLogFile(paths[i]));
            QMetaObject::invokeMethod(this, [this, log] {
                if (!cancelled)
                    emit fileLoaded(*log);
                inFlight.release();
            }, Qt::QueuedConnection);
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
