#include "app/PacedCallQueue.h"

#include <QThread>

PacedCallQueue::PacedCallQueue(int restMs, QObject *parent) : QObject(parent)
{
    restTimer.setSingleShot(true);
    restTimer.setInterval(restMs);
    connect(&restTimer, &QTimer::timeout, this, &PacedCallQueue::applyBatch);
}

void PacedCallQueue::post(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    bool wake = false;
    {
        QMutexLocker locked(&lock);
        wake = waiting.empty() && !resting;
        waiting.push_back(std::move(call));
    }
    if (wake)
        QMetaObject::invokeMethod(this, &PacedCallQueue::applyBatch, Qt::QueuedConnection);
}

void PacedCallQueue::applyBatch()
{
    std::vector<std::function<void()>> batch;
    {
        QMutexLocker locked(&lock);
        batch.swap(waiting);
        // Nothing came during the rest: the next call is applied at once again.
        resting = !batch.empty();
    }
    if (batch.empty())
        return;
    restTimer.start();
    for (const std::function<void()> &call : batch)
        call();
}
