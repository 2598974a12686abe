#include "acquisition/logs/FileSyncer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int RoundMs = int(FileSyncer::Period.count()) + 3000; // a period, and the disk's time

QString writtenFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("1;44211.5000000000;23.5\r\n");
    return path;
}

} // namespace

class TestFileSyncer : public QObject {
    Q_OBJECT

private slots:
    void notedFilesAreSyncedWithinAPeriod();
    void filesGoneMeanwhileDoNotStopTheOthers();
};

// Files written many times within a period are synced once, by the syncer's own
// thread, without anyone asking for it again.
void TestFileSyncer::notedFilesAreSyncedWithinAPeriod()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileSyncer syncer;
    // The first note after a quiet spell is synced at once; what comes within the
    // period after it gathers for the next round.
    syncer.noteWritten(writtenFile(dir, "Boiler_0.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(syncer.figures().rounds == 1, RoundMs);
    const FileSyncer::Figures first = syncer.figures();

    const QStringList files = {writtenFile(dir, "Boiler_1.txt"), writtenFile(dir, "Boiler_error.txt")};
    for (int write = 0; write < 50; ++write) {
        for (const QString &file : files)
            syncer.noteWritten(file);
    }
    syncer.noteMade(files.first());

    QTRY_VERIFY_WITH_TIMEOUT(syncer.figures().rounds == 2, RoundMs);
    const FileSyncer::Figures done = syncer.figures();
    QCOMPARE(done.files - first.files, 3); // two files and their folder
    QCOMPARE(done.failed, 0);
    QVERIFY(done.busy.count() > 0);

    // Nothing noted since: no round more.
    QTest::qWait(int(FileSyncer::Period.count()) + 200);
    QCOMPARE(syncer.figures().rounds, 2);
}

void TestFileSyncer::filesGoneMeanwhileDoNotStopTheOthers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileSyncer syncer;
    const QString gone = writtenFile(dir, "000000000001.seg");
    syncer.noteWritten(gone);
    QVERIFY(QFile::remove(gone)); // a queue segment confirmed and removed before its sync
    syncer.noteWritten(writtenFile(dir, "000000000002.seg"));
    syncer.syncNoted();

    const FileSyncer::Figures done = syncer.figures();
    QCOMPARE(done.files, 2);
    QCOMPARE(done.failed, 1);
}

QTEST_GUILESS_MAIN(TestFileSyncer)
#include "tst_filesyncer.moc"
