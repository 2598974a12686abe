#include "app/PacedCallQueue.h"

#include <QAbstractEventDispatcher>
#include <QTest>

#include <thread>
#include <vector>

class TestPacedCallQueue : public QObject {
    Q_OBJECT
private slots:
    void everyCallAppliedInOrder();
    void steadyStreamWakesTheThreadSeldom();
    void callOnOwnThreadRunsAtOnce();
};

// Two threads post calls with pauses of every length, so calls land before,
// during and after each batch and each rest: none is lost, each thread's calls
// keep their order.
void TestPacedCallQueue::everyCallAppliedInOrder()
{
    PacedCallQueue queue(5);
    constexpr int PerThread = 3000;
    std::vector<int> applied[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&queue, &applied, t] {
            for (int i = 0; i < PerThread; ++i) {
                queue.post([&applied, t, i] { applied[t].push_back(i); });
                if (i % 97 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds((i * (t + 3)) % 7000));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QTRY_COMPARE(applied[0].size() + applied[1].size(), size_t(2 * PerThread));
    for (const std::vector<int> &calls : applied)
        for (int i = 0; i < PerThread; ++i)
            QCOMPARE(calls[size_t(i)], i);
    // A call after the quiet spell is applied too.
    bool late = false;
    std::thread([&] { queue.post([&late] { late = true; }); }).join();
    QTRY_VERIFY(late);
}

void TestPacedCallQueue::steadyStreamWakesTheThreadSeldom()
{
    PacedCallQueue queue(33);
    int wakes = 0;
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [&wakes] { ++wakes; });
    constexpr int Calls = 2000;
    int applied = 0;
    std::thread worker([&queue, &applied] {
        for (int i = 0; i < Calls; ++i) {
            queue.post([&applied] { ++applied; });
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(applied, Calls, 20000);
    worker.join();
    QVERIFY2(wakes < Calls / 4, qPrintable(QString::number(wakes)));
}

void TestPacedCallQueue::callOnOwnThreadRunsAtOnce()
{
    PacedCallQueue queue(33);
    bool ran = false;
    queue.post([&ran] { ran = true; });
    QVERIFY(ran);
}

QTEST_MAIN(TestPacedCallQueue)
#include "tst_pacedcallqueue.moc"
