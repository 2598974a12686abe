#include "config/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A second start of the real program is refused while the first keeps running:
// in the same session, and on the same base folder from any other session.
class TestSingleStart : public QObject {
    Q_OBJECT

private slots:
    void secondStartIsRefused();
    void secondWriterOfOneBaseFolderIsRefused();
};

namespace {

QProcessEnvironment programEnvironment(const QString &lockDir, const QString &homeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTROVA_LOCK_DIR", lockDir);
    env.insert("KESTROVA_HOME", homeDir);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KESTROVA_NONINTERACTIVE", "1");
    return env;
}

void stop(QProcess &program)
{
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

} // namespace

void TestSingleStart::secondStartIsRefused()
{
    const QString program = QStringLiteral(KESTROVA_BINARY_DIR "/src/app/kestrova");
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));
    QTemporaryDir lockDir, homeDir;
    QVERIFY(lockDir.isValid() && homeDir.isValid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTROVA_LOCK_DIR", lockDir.path());
    env.insert("KESTROVA_HOME", homeDir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KESTROVA_NONINTERACTIVE", "1");
    qputenv("KESTROVA_LOCK_DIR", lockDir.path().toLocal8Bit());
    const QString lockFile = SingleInstance().lockFilePath();

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile), 15000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    QVERIFY(second.waitForStarted(10000));
    QVERIFY(second.waitForFinished(20000));
    const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(errors.contains("Warning: Application is already running!"), qPrintable(errors));

    QCOMPARE(first.state(), QProcess::Running);
    SingleInstance third;
    QVERIFY(!third.tryAcquire());

    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

void TestSingleStart::secondWriterOfOneBaseFolderIsRefused()
{
    const QString program = QStringLiteral(KESTROVA_BINARY_DIR "/src/app/kestrova");
    QTemporaryDir firstSession, secondSession, homeDir;
    QVERIFY(firstSession.isValid() && secondSession.isValid() && homeDir.isValid());
    const QString baseLock = QDir(homeDir.path()).filePath("kestrova.lock");

    QProcess first;
    first.setProcessEnvironment(programEnvironment(firstSession.path(), homeDir.path()));
    first.start(program, {});
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(baseLock), 15000);

    QProcess second;
    second.setProcessEnvironment(programEnvironment(secondSession.path(), homeDir.path()));
    second.start(program, {});
    QVERIFY(second.waitForStarted(10000));
    QVERIFY(second.waitForFinished(20000));
    const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    const QString refusal = QStringLiteral("Error: The base folder %1 is in use by kestrova, process %2.")
                                .arg(QDir::toNativeSeparators(homeDir.path()))
                                .arg(first.processId());
    QVERIFY2(errors.contains(refusal), qPrintable(errors));
    QCOMPARE(first.state(), QProcess::Running);

    // A base folder whose holder died is taken over at the next start.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    third.setProcessEnvironment(programEnvironment(secondSession.path(), homeDir.path()));
    third.start(program, {});
    QVERIFY(third.waitForStarted(10000));
    QVERIFY(!third.waitForFinished(3000));
    QCOMPARE(third.state(), QProcess::Running);
    stop(third);
}

QTEST_MAIN(TestSingleStart)
#include "tst_singlestart.moc"
