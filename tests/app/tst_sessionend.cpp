#include "app/SessionEnd.h"
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "tests/app/support/LoggedDataLines.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

int pollRequests(ModbusPeer &peer)
{
    return int(peer.requestLog().filter("fc=3").size());
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

private slots:
    void signalEndsTheSessionOnce_data();
    void signalEndsTheSessionOnce();
    void aboutToQuitEndsTheSession();
    void terminatedProgramKeepsEveryValue();
};

void TestSessionEnd::signalEndsTheSessionOnce_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestSessionEnd::signalEndsTheSessionOnce()
{
    QFETCH(int, signalNumber);

    int ended = 0;
    SessionEnd sessionEnd([&ended] { ++ended; }, [] {});
    ::raise(signalNumber);
    QTRY_COMPARE(ended, 1);
    ::raise(signalNumber);
    QTest::qWait(100);
    QCOMPARE(ended, 1);
}

void TestSessionEnd::aboutToQuitEndsTheSession()
{
    int ended = 0;
    SessionEnd sessionEnd([&ended] { ++ended; }, [] {});
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    QCOMPARE(ended, 1);
}

// The real program, killed while a channel runs: every value it had taken
// must be on disk, though most were still waiting for their batch.
void TestSessionEnd::terminatedProgramKeepsEveryValue()
{
    const QString program = QStringLiteral(KESTROVA_BINARY_DIR "/src/app/kestrova");
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));
    PeerOptions options;
    options.log = true;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    QTemporaryDir home;
    QTemporaryDir lockDir;
    QTemporaryDir configDir;
    QTemporaryDir logDir;
    QVERIFY(home.isValid() && lockDir.isValid() && configDir.isValid() && logDir.isValid());
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    QVERIFY(QDir().mkpath(KestrovaPaths::channelsFolder()));

    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    ChannelFileFields channel;
    channel.channelName = "Level";
    channel.groupName = "Tank";
    channel.readInterval = "0.1";
    channel.responseTime = "20";
    channel.timeOut = "400";
    channel.commType = 2;
    channel.comPort = portId;
    channel.slaveId = "1";
    channel.function = 1; // holding registers
    channel.offset = QString::number(PeerRegisterMap::HoldingS16);
    channel.directory = logDir.path();
    channel.decimalsIndex = 1;
    channel.newFileInterval = "60";
    channel.newFolderInterval = "24";
    channel.titleName = "Level";
    QVERIFY(saveChannelFile(*KestrovaPaths::channelFilePath("Level"), channel));
    const QString conf = KestrovaPaths::confFile();
    QVERIFY(writeListKey(conf, DevicesKey, {portId}));
    QVERIFY(writeListKey(conf, portChannelsKey(portId), {"Level"}));
    QVERIFY(writeListKey(conf, setKey(portId), {"2", "0"}));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("KESTROVA_HOME", home.path());
    environment.insert("KESTROVA_LOCK_DIR", lockDir.path());
    environment.insert("KESTROVA_NONINTERACTIVE", "1");
    environment.insert("XDG_CONFIG_HOME", configDir.path());
    environment.insert("LC_ALL", "C");
    QProcess kestrova;
    kestrova.setProcessEnvironment(environment);
    kestrova.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kestrova.start(program, {});
    QVERIFY(kestrova.waitForStarted(5000));

    QVERIFY2(peer->waitForRequests(15, 20000), "the program polled no channel loaded from conf.ini");
    kestrova.terminate(); // SIGTERM
    QVERIFY(kestrova.waitForFinished(15000));
    QCOMPARE(kestrova.exitStatus(), QProcess::NormalExit);

    const int answered = pollRequests(*peer);
    const QStringList lines = loggedDataLines(logDir.path());
    // A poll cut short by the stop may have had no answer to log.
    QVERIFY2(lines.size() >= answered - 1, qPrintable(QStringLiteral("%1 lines for %2 answers").arg(lines.size()).arg(answered)));
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(";23.5"), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
