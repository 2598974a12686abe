// The real program as a user whom file modes bind: a conf.ini it may not read
// and a log folder it may not write into.
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "tests/app/support/LoggedDataLines.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/Unprivileged.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr QFileDevice::Permissions OwnerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pollRequests(ModbusPeer &peer)
{
    return int(peer.requestLog().filter("fc=3").size());
}

// One program with its own base, lock and settings folders; its messages go to its output.
class Program {
public:
    Program()
    {
        qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
        QDir().mkpath(KestrovaPaths::channelsFolder());
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        qunsetenv("KESTROVA_HOME");
    }

    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("KESTROVA_HOME", home.path());
        environment.insert("KESTROVA_LOCK_DIR", lockDir.path());
        environment.insert("KESTROVA_NONINTERACTIVE", "1");
        environment.insert("XDG_CONFIG_HOME", configDir.path());
        environment.insert("LC_ALL", "C");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(KESTROVA_BINARY_DIR "/src/app/kestrova"), {});
        return process.waitForStarted(5000);
    }
    // Waits (bounded) until the program's output holds the text.
    bool waitForMessage(const QString &text, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!messages.contains(text) && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            messages += QString::fromLocal8Bit(process.readAll());
        }
        return messages.contains(text);
    }
    bool stop()
    {
        process.terminate(); // SIGTERM: the session ends as at a logout
        const bool ended = process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit;
        messages += QString::fromLocal8Bit(process.readAll());
        return ended;
    }

    QTemporaryDir home;
    QTemporaryDir lockDir;
    QTemporaryDir configDir;
    QProcess process;
    QString messages;
};

// A channel on the peer's register that answers 23.5, polled every 100 ms.
void storeChannel(const ModbusPeer &peer, const QString &logDir)
{
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer.port());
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
    channel.directory = logDir;
    channel.decimalsIndex = 1;
    channel.newFileInterval = "60";
    channel.newFolderInterval = "24";
    channel.titleName = "Level";
    QVERIFY(saveChannelFile(*KestrovaPaths::channelFilePath("Level"), channel));
    const QString conf = KestrovaPaths::confFile();
    QVERIFY(writeListKey(conf, DevicesKey, {portId}));
    QVERIFY(writeListKey(conf, portChannelsKey(portId), {"Level"}));
    QVERIFY(writeListKey(conf, setKey(portId), {"2", "0"}));
}

} // namespace

class TestUnwritableFiles : public QObject {
    Q_OBJECT

private slots:
    void unreadableConfIniStartsEmptyAndIsLeftAlone();
    void readOnlyLogFolderKeepsTheLinesUntilWritable();
};

void TestUnwritableFiles::unreadableConfIniStartsEmptyAndIsLeftAlone()
{
    KESTROVA_RUN_AS_UNPRIVILEGED_USER();
    PeerOptions options;
    options.log = true;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    if (!peer->isReady())
        QSKIP(qPrintable("no Modbus peer for this user: " + peer->errorText()));
    QTemporaryDir logDir;
    Program program;
    storeChannel(*peer, logDir.path());
    const QString conf = KestrovaPaths::confFile();
    const QByteArray stored = contents(conf);
    QVERIFY(QFile::setPermissions(conf, QFileDevice::WriteOwner));

    if (!program.start())
        QSKIP(qPrintable("kestrova cannot be run by this user: " + program.process.errorString()));
    QVERIFY2(program.waitForMessage("cannot be read: Permission denied. Kestrova starts without channels."),
             qPrintable(program.messages));
    QVERIFY2(program.messages.contains(QDir::toNativeSeparators(conf)), qPrintable(program.messages));
    QTest::qWait(1500);
    QCOMPARE(pollRequests(*peer), 0); // nothing was loaded
    QVERIFY(program.stop());

    QCOMPARE(QFileInfo(conf).permissions() & OwnerBits, QFileDevice::WriteOwner);
    QVERIFY(QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(contents(conf), stored);
}

void TestUnwritableFiles::readOnlyLogFolderKeepsTheLinesUntilWritable()
{
    KESTROVA_RUN_AS_UNPRIVILEGED_USER();
    PeerOptions options;
    options.log = true;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    if (!peer->isReady())
        QSKIP(qPrintable("no Modbus peer for this user: " + peer->errorText()));
    QTemporaryDir logDir;
    Program program;
    storeChannel(*peer, logDir.path());
    const QString folder = logDir.filePath("Level_1");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    if (!program.start())
        QSKIP(qPrintable("kestrova cannot be run by this user: " + program.process.errorString()));
    const QString errorLog = logDir.filePath("Level_error.txt");
    QDeadlineTimer deadline(20000);
    while (!contents(errorLog).contains("DATA LOG NOT WRITTEN") && !deadline.hasExpired())
        QTest::qWait(100);
    QVERIFY2(peer->waitForRequests(15, 20000), "the program polled nothing");
    QVERIFY(QDir(folder).isEmpty());

    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(program.stop());

    // The notice went once into the channel's error log, naming what failed.
    const QStringList notices = QString::fromLocal8Bit(contents(errorLog)).split('\n').filter("DATA LOG NOT WRITTEN");
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].contains("Level : DATA LOG NOT WRITTEN (") && notices[0].contains("Permission denied") &&
                 notices[0].contains("LINES KEPT"),
             qPrintable(notices[0]));
    // Every value taken while the folder was closed reached the disk at the end, in order.
    const int answered = pollRequests(*peer);
    const QStringList lines = loggedDataLines(logDir.path());
    QVERIFY2(lines.size() >= answered - 1, qPrintable(QStringLiteral("%1 lines for %2 answers").arg(lines.size()).arg(answered)));
    for (qsizetype i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i].section(';', 0, 0).toInt(), lines[i - 1].section(';', 0, 0).toInt() + 1);
}

QTEST_GUILESS_MAIN(TestUnwritableFiles)
#include "tst_unwritablefiles.moc"
