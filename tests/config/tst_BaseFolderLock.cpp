/*
 * Checks how a base folder's lock behaves between processes by starting the test binary a second
 * time as the holder. An environment variable turns that child into a holder while its globals are
 * initialised, so it ends before main() and runs no tests. Parent and child keep in step through
 * pipes: the child's line says the lock was tried, and closing its input makes it die.
 */
#include "config/BaseFolderLock.h"

#include "tests/support/Unprivileged.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Started again as a child with KESTROVA_TEST_BASE_LOCK set to a folder, this
// binary takes that folder's lock, says so,
// waits for its input to close and dies without releasing it, as a crash would.
const bool lockHolderChild = [] {
    const QString folder = qEnvironmentVariable("KESTROVA_TEST_BASE_LOCK");
    // In a normal run the variable is not set, and the program goes on to the tests.
    if (folder.isEmpty())
        return false;
    BaseFolderLock lock(folder);
    std::fputs(lock.tryAcquire() ? "acquired\n" : "refused\n", stdout);
    // A pipe is buffered in blocks; without the flush the parent would wait in vain for the line.
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    // Skips destructors, so the lock object gets no chance to remove its file.
    std::_Exit(0);
}();

} // namespace

class tst_BaseFolderLock : public QObject {
    Q_OBJECT

private slots:
    void lockLivesInTheBaseFolder();
    void liveHolderIsNamedAndItsDeadLockIsTakenOver();
    void otherFoldersAreFree();
    void unwritableFolderDoesNotRefuse();
};

void tst_BaseFolderLock::lockLivesInTheBaseFolder()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    BaseFolderLock lock(base.path());
    QCOMPARE(lock.lockFilePath(), base.filePath(QStringLiteral("kestrova.lock")));
    QVERIFY(lock.tryAcquire());
    // Asking again through the object that already holds the lock succeeds.
    QVERIFY(lock.tryAcquire());
    QVERIFY(QFile::exists(lock.lockFilePath()));
}

void tst_BaseFolderLock::liveHolderIsNamedAndItsDeadLockIsTakenOver()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROVA_TEST_BASE_LOCK"), base.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("acquired"));

    BaseFolderLock whileAlive(base.path());
    QVERIFY(!whileAlive.tryAcquire());
    // The refusal names the holder by program and process; the child runs this same binary, so its
    // file name is the parent's.
    const QString expected = QStringLiteral("The base folder %1 is in use by %2, process %3.")
                                 .arg(QDir::toNativeSeparators(base.path()),
                                      QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                 .arg(child.processId());
    QCOMPARE(whileAlive.refusalText(), expected);

    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(10000));
    // The file is still there, so the next lock takes over a dead one rather than finding the
    // folder free.
    QVERIFY(QFile::exists(whileAlive.lockFilePath()));
    BaseFolderLock afterDeath(base.path());
    QVERIFY(afterDeath.tryAcquire());
}

void tst_BaseFolderLock::otherFoldersAreFree()
{
    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    BaseFolderLock one(first.path());
    BaseFolderLock other(second.path());
    QVERIFY(one.tryAcquire());
    QVERIFY(other.tryAcquire());
}

void tst_BaseFolderLock::unwritableFolderDoesNotRefuse()
{
    // Permission bits do not stop root, for whom the folder below would stay writable.
    KESTROVA_RUN_AS_UNPRIVILEGED_USER();
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Without the write bit no lock file can be created, and tryAcquire() must succeed all the
    // same.
    QVERIFY(QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    BaseFolderLock lock(base.path());
    QVERIFY(lock.tryAcquire());
    // Gives the write permission back before QTemporaryDir removes the folder.
    QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(tst_BaseFolderLock)
#include "tst_BaseFolderLock.moc"
