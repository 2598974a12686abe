#include "config/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Started again as a child with KESTROVA_TEST_LOCK_HOLDER set, this binary
// takes the lock, says so, waits for its input to close and dies without
// releasing the lock, as a crashed program would.
const bool lockHolderChild = [] {
    if (qEnvironmentVariableIsEmpty("KESTROVA_TEST_LOCK_HOLDER"))
        return false;
    SingleInstance instance;
    std::fputs(instance.tryAcquire() ? "acquired\n" : "refused\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    std::_Exit(0);
}();

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondInstanceFailsWhileFirstHolds();
    void otherLiveProcessBlocksAndItsDeadLockIsTakenOver();

private:
    QTemporaryDir dir;
};

void tst_SingleInstance::init()
{
    QVERIFY(dir.isValid());
    qputenv("KESTROVA_LOCK_DIR", dir.filePath(QStringLiteral("run")).toLocal8Bit());
}

void tst_SingleInstance::cleanup()
{
    qunsetenv("KESTROVA_LOCK_DIR");
}

void tst_SingleInstance::secondInstanceFailsWhileFirstHolds()
{
    SingleInstance first;
    QVERIFY(first.lockFilePath().startsWith(dir.filePath(QStringLiteral("run"))));
    QVERIFY(first.tryAcquire());
    QVERIFY(first.tryAcquire());
    {
        SingleInstance second;
        QCOMPARE(second.lockFilePath(), first.lockFilePath());
        QVERIFY(!second.tryAcquire());
    }
    first.release();
    SingleInstance third;
    QVERIFY(third.tryAcquire());
}

void tst_SingleInstance::otherLiveProcessBlocksAndItsDeadLockIsTakenOver()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROVA_TEST_LOCK_HOLDER"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("acquired"));

    SingleInstance whileAlive;
    QVERIFY(!whileAlive.tryAcquire());

    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(10000));
    QVERIFY(QFile::exists(whileAlive.lockFilePath()));

    SingleInstance afterDeath;
    QVERIFY(afterDeath.tryAcquire());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
