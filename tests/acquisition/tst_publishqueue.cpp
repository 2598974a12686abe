#include "acquisition/publish/PublishQueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

PublishRecord record(int i)
{
    return {"plant/Boiler/Flow", QByteArray("{\"text\":\"") + QByteArray::number(i) + "\"}", uint8_t(i % 2), i % 3 == 0};
}

QList<PublishRecord> records(int from, int count)
{
    QList<PublishRecord> list;
    for (int i = from; i < from + count; ++i)
        list.append(record(i));
    return list;
}

// Takes every record left and confirms each; returns them.
QList<PublishRecord> takeAll(PublishQueue &queue, bool confirm = true)
{
    QList<PublishRecord> taken;
    PublishRecord next;
    PublishQueue::Position end;
    while (queue.takeNext(next, end)) {
        taken.append(next);
        if (confirm)
            queue.confirm(end);
    }
    return taken;
}

} // namespace

class TestPublishQueue : public QObject {
    Q_OBJECT

private slots:
    void init();
    void recordsComeBackInOrderAcrossSegmentsAndRestarts();
    void unconfirmedRecordsAreTakenAgain();
    void beyondTheLimitTheOldestAreDroppedAndCounted();
    void aRecordCutShortByACrashEndsTheQueue();
    void theQueueIsTheUsersAlone();

private:
    std::unique_ptr<QTemporaryDir> folder;
};

void TestPublishQueue::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestPublishQueue::recordsComeBackInOrderAcrossSegmentsAndRestarts()
{
    constexpr int Count = 3000;
    {
        PublishQueue queue(folder->path(), 1024 * 1024);
        QVERIFY(queue.open());
        QVERIFY(queue.append(records(0, Count)));
        QCOMPARE(queue.count(), Count);
        QVERIFY(QDir(folder->path()).entryList({"*.seg"}).size() > 1);
        // A third goes out and is confirmed before the program ends.
        PublishRecord next;
        PublishQueue::Position end;
        for (int i = 0; i < Count / 3; ++i) {
            QVERIFY(queue.takeNext(next, end));
            QCOMPARE(next, record(i));
            queue.confirm(end);
        }
        QCOMPARE(queue.count(), Count - Count / 3);
    }
    PublishQueue again(folder->path(), 1024 * 1024);
    QVERIFY(again.open());
    QCOMPARE(again.count(), Count - Count / 3);
    QVERIFY(again.append(records(Count, 10)));
    QCOMPARE(takeAll(again), records(Count / 3, Count - Count / 3 + 10));
    QCOMPARE(again.count(), 0);
    QCOMPARE(again.droppedCount(), 0);
    // Confirmed segments are gone from the disk.
    QCOMPARE(QDir(folder->path()).entryList({"*.seg"}).size(), 1);
}

void TestPublishQueue::unconfirmedRecordsAreTakenAgain()
{
    PublishQueue queue(folder->path(), 1024 * 1024);
    QVERIFY(queue.open());
    QVERIFY(queue.append(records(0, 10)));
    PublishRecord next;
    PublishQueue::Position end;
    PublishQueue::Position fifth;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(queue.takeNext(next, end));
        if (i == 4)
            fifth = end;
    }
    QCOMPARE(queue.untakenCount(), 2);
    queue.confirm(fifth);
    QCOMPARE(queue.count(), 5);
    queue.untake();
    QVERIFY(queue.takeNext(next, end));
    QCOMPARE(next, record(7));
    queue.rewind();
    QCOMPARE(queue.untakenCount(), 5);
    QCOMPARE(takeAll(queue, false), records(5, 5));

    // Not confirmed when the program ended: taken again at the next start.
    queue.close();
    PublishQueue again(folder->path(), 1024 * 1024);
    QVERIFY(again.open());
    QCOMPARE(takeAll(again), records(5, 5));
}

void TestPublishQueue::beyondTheLimitTheOldestAreDroppedAndCounted()
{
    constexpr int Limit = 64 * 1024;
    constexpr int Count = 10000;
    {
        PublishQueue queue(folder->path(), Limit);
        QVERIFY(queue.open());
        for (int i = 0; i < Count; i += 100)
            QVERIFY(queue.append(records(i, 100)));
        QCOMPARE(queue.count() + queue.droppedCount(), Count);
        QVERIFY(queue.droppedCount() > 0);
        QVERIFY(queue.sizeBytes() <= Limit);
    }
    PublishQueue again(folder->path(), Limit);
    QVERIFY(again.open());
    const int64_t dropped = again.droppedCount();
    QVERIFY(dropped > Count / 2);
    const QList<PublishRecord> left = takeAll(again);
    QCOMPARE(left.size(), Count - dropped);
    QCOMPARE(left, records(int(dropped), int(Count - dropped)));
}

void TestPublishQueue::aRecordCutShortByACrashEndsTheQueue()
{
    {
        PublishQueue queue(folder->path(), 1024 * 1024);
        QVERIFY(queue.open());
        QVERIFY(queue.append(records(0, 10)));
    }
    const QStringList segments = QDir(folder->path()).entryList({"*.seg"});
    QCOMPARE(segments.size(), 1);
    QFile last(QDir(folder->path()).filePath(segments.last()));
    QVERIFY(last.open(QIODevice::Append));
    last.write(QByteArray("\x40\x00\x00\x00\x12\x34half a rec", 16));
    last.close();

    PublishQueue again(folder->path(), 1024 * 1024);
    QVERIFY(again.open());
    QCOMPARE(again.count(), 10);
    QVERIFY(again.append(records(10, 5)));
    QCOMPARE(takeAll(again), records(0, 15));
}

void TestPublishQueue::theQueueIsTheUsersAlone()
{
    // A folder an earlier run left open to others, with a segment in it.
    const QString path = folder->filePath("Publish");
    constexpr auto Everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QDir().mkpath(path));
    QVERIFY(QFile::setPermissions(path, Everyone));
    {
        PublishQueue queue(path, 64 * 1024);
        QVERIFY(queue.open());
        QVERIFY(queue.append(records(0, 10)));
    }
    QVERIFY(QFile::setPermissions(path + "/000000000001.seg", Everyone));

    PublishQueue queue(path, 64 * 1024);
    QVERIFY(queue.open());
    // Enough to start new segments, and a confirmation for the state file.
    QVERIFY(queue.append(records(10, 2000)));
    PublishRecord next;
    PublishQueue::Position end;
    QVERIFY(queue.takeNext(next, end));
    queue.confirm(end);
    QVERIFY(queue.saveState());
    constexpr auto Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & Others, QFileDevice::Permissions());
    const QStringList names = QDir(path).entryList(QDir::Files);
    QVERIFY(names.contains("state"));
    QVERIFY(names.size() > 2);
    for (const QString &name : names)
        QVERIFY2((QFile::permissions(path + "/" + name) & Others) == QFileDevice::Permissions(), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestPublishQueue)
#include "tst_publishqueue.moc"
