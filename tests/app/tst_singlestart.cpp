#include "config/SingleInstance.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A second start of the real program is refused while the first keeps running.
class TestSingleStart : public QObject {
    Q_OBJECT

private slots:
    void secondStartIsRefused();
};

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

QTEST_MAIN(TestSingleStart)
#include "tst_singlestart.moc"
