#pragma once

#include <QMutex>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

// Calls made on any thread, applied on the thread this object lives in (the GUI
// thread) in the order they were made; a call made on that thread runs at once.
// The first call after a quiet spell is applied as soon as the thread gets to it.
// While calls keep coming they are applied in batches, at most one per `restMs`,
// so a steady stream wakes the thread a few dozen times a second, not once a call.
class PacedCallQueue : public QObject {
public:
    PacedCallQueue(int restMs, QObject *parent = nullptr);

    void post(std::function<void()> call);

private:
    void applyBatch();

    QMutex lock;
    // Guarded by the lock: the calls not applied yet, oldest first, and whether a
    // batch was applied less than `restMs` ago (the rest timer then applies the next).
    std::vector<std::function<void()>> waiting;
    bool resting = false;
    QTimer restTimer;
};
