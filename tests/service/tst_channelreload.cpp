/*
 * Checks how a changed configuration is taken over while channels go on polling, against two
 * Modbus TCP peers and, for serial settings, a pseudo-terminal pair. Each test writes channel
 * files and conf.ini into a fresh base folder, loads them into a PortRegistry and hands the loaded
 * channels to ChannelReload. It then changes the files, calls reload() and compares both the
 * returned Changes and the state of slots and workers. takeLoaded has to come before the first
 * reload, and ChannelShutdown stops the workers before the registry goes out of scope.
 */
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelFile.h"
#include "config/KestrovaPaths.h"
#include "config/ValueFile.h"
#include "service/ChannelReload.h"
#include "service/ChannelShutdown.h"
#include "service/StoredChannelLoader.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Reading the configuration again while channels run, on the cases a service
// meets: a file edited badly, conf.ini away, a port leaving, a port's settings changed.
class TestChannelReload : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void channelWhoseFileBreaksRunsOn();
    void unreadableConfIniChangesNothing();
    void portLeavingDevicesLetsItsDeviceGo();
    void changedPortSettingsRestartItsChannels();
    void changedCombinedReadsRestartTheirPortsChannels();

private:
    ChannelFileFields channel(const QString &name, const QString &node) const;
    void store(const ChannelFileFields &fields) const;
    void writeConf(const QStringList &lines) const;
    // Loads what is stored into the registry and lets reload take it over.
    void load(PortRegistry &registry, ChannelReload &reload) const;

    // Serves the whole run, while home is replaced for every test so that no channel file or log
    // is left over from the one before.
    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> home;
    // Both peers live as long as the test object; the tests share them and start none of their
    // own.
    std::unique_ptr<ModbusPeer> first;
    std::unique_ptr<ModbusPeer> second;
    // Address and port as one text, which serves both as the comPort of a channel and as the
    // port's name in conf.ini.
    QString nodeA, nodeB;
};

void TestChannelReload::initTestCase()
{
    // Sends the user's native settings to a temporary folder before any test runs, so the tests
    // neither read nor change those of the person running them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.filePath("settings"));
    first = ModbusPeer::startLibmodbusTcp();
    second = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(first->isReady() && second->isReady(), qPrintable(first->errorText() + second->errorText()));
    nodeA = QStringLiteral("127.0.0.1:%1").arg(first->port());
    nodeB = QStringLiteral("127.0.0.1:%1").arg(second->port());
}

void TestChannelReload::init()
{
    // Assigning the new folder deletes the previous one. The variable is set right after, before
    // any test asks KestrovaPaths for a file.
    home = std::make_unique<QTemporaryDir>();
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
}

void TestChannelReload::cleanup()
{
    qunsetenv("KESTROVA_HOME");
}

// A valid channel that a test can alter before storing it. It needs home, so it works from init()
// on.
ChannelFileFields TestChannelReload::channel(const QString &name, const QString &node) const
{
    ChannelFileFields fields;
    fields.channelName = name;
    fields.groupName = QStringLiteral("Plant");
    // The number is written with the decimal sign of the locale, "0.100" or "0,100", for an
    // interval of a tenth of a second.
    fields.readInterval = QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("100");
    fields.responseTime = QStringLiteral("20");
    fields.timeOut = QStringLiteral("500");
    // 2 goes with a TCP node and matches the first number of its Set line in conf.ini; the serial
    // test puts 0 in both places.
    fields.commType = 2;
    fields.comPort = node;
    fields.slaveId = QStringLiteral("1");
    fields.function = 1;
    fields.offset = QString::number(PeerRegisterMap::HoldingFlow);
    fields.directory = QDir(home->path()).filePath("logs");
    fields.decimalsIndex = 1;
    fields.newFileInterval = QStringLiteral("60");
    fields.newFolderInterval = QStringLiteral("24");
    return fields;
}

void TestChannelReload::store(const ChannelFileFields &fields) const
{
    QVERIFY(saveChannelFile(*KestrovaPaths::channelFilePath(fields.channelName), fields));
}

// Replaces the whole file, so every call has to list all the lines that should remain. An empty
// string in the list becomes a blank line.
void TestChannelReload::writeConf(const QStringList &lines) const
{
    QFile conf(KestrovaPaths::confFile());
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write((lines.join("\r\n") + "\r\n").toLocal8Bit());
}

// A problem while loading fails here, so that the problems a test sees later come from its reload
// alone.
void TestChannelReload::load(PortRegistry &registry, ChannelReload &reload) const
{
    StoredChannelLoader loader(registry);
    loader.loadStoredChannels();
    QVERIFY2(loader.problems().isEmpty(), qPrintable(loader.problems().join('\n')));
    reload.takeLoaded(loader.loadedChannels());
}

void TestChannelReload::channelWhoseFileBreaksRunsOn()
{
    store(channel("A", nodeA));
    writeConf({"DEVICES=" + nodeA + ";", "Set" + nodeA + "=2;0;", nodeA + "=A;"});
    PortRegistry registry;
    ChannelReload reload(registry);
    load(registry, reload);
    // Changed behind the running channel's back. 300 does not fit the slot's uint8_t, where it
    // would become 44; the slot must still hold the 1 it was loaded with.
    QVERIFY(ValueFile::writeKey(*KestrovaPaths::channelFilePath("A"), "SlaveId", "300"));

    const ChannelReload::Changes changes = reload.reload();

    QVERIFY(changes.stopped.isEmpty() && changes.restarted.isEmpty() && changes.started.isEmpty());
    QCOMPARE(changes.problems.size(), 1);
    QVERIFY2(changes.problems.first().contains("The channel A was not loaded"), qPrintable(changes.problems.first()));
    // A position is the port's index and then the channel's place on that port, so {0, 0} is the
    // first channel of the first port.
    QVERIFY(registry.slot({0, 0}).active.load());
    QCOMPARE(registry.slot({0, 0}).slaveId, uint8_t(1));
    ChannelShutdown(registry).stopWorkers();
}

void TestChannelReload::unreadableConfIniChangesNothing()
{
    store(channel("A", nodeA));
    writeConf({"DEVICES=" + nodeA + ";", "Set" + nodeA + "=2;0;", nodeA + "=A;"});
    PortRegistry registry;
    ChannelReload reload(registry);
    load(registry, reload);
    // Half way through an edit: conf.ini is no text file.
    {
        QFile conf(KestrovaPaths::confFile());
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end: 8 letters and signs, two zeros and one more byte make 11.
        conf.write(QByteArray("DEVICES=\0\0\x01", 11));
    }

    const ChannelReload::Changes changes = reload.reload();

    QVERIFY(changes.stopped.isEmpty());
    QCOMPARE(changes.problems.size(), 1);
    QVERIFY2(changes.problems.first().contains("The channels run on as they were."), qPrintable(changes.problems.first()));
    QVERIFY(registry.slot({0, 0}).active.load());
    // An active slot alone would not show that the connection survived, so the port is checked as
    // well.
    QVERIFY(registry.worker(0)->isPortOpen());
    ChannelShutdown(registry).stopWorkers();
}

void TestChannelReload::portLeavingDevicesLetsItsDeviceGo()
{
    store(channel("A", nodeA));
    store(channel("B", nodeB));
    writeConf({"DEVICES=" + nodeA + ";" + nodeB + ";", "Set" + nodeA + "=2;0;", "Set" + nodeB + "=2;0;",
               nodeA + "=A;", nodeB + "=B;"});
    PortRegistry registry;
    ChannelReload reload(registry);
    load(registry, reload);
    QVERIFY(registry.worker(1)->isPortOpen());
    // Drops both the second node and its channel list; the channel file of B stays on disk.
    writeConf({"DEVICES=" + nodeA + ";", "Set" + nodeA + "=2;0;", nodeA + "=A;"});

    const ChannelReload::Changes changes = reload.reload();

    QCOMPARE(changes.stopped, QStringList{"B"});
    // The worker keeps its index 1 in the registry but is parked with its port closed, which is
    // why it can still be asked for here.
    QVERIFY(registry.worker(1)->isParked());
    QVERIFY(!registry.worker(1)->isPortOpen());
    QCOMPARE(registry.worker(1)->runningChannels.load(), 0);
    QVERIFY(!registry.findChannel("B"));
    QVERIFY(registry.slot({0, 0}).active.load());

    // Back again: the port opens for it.
    writeConf({"DEVICES=" + nodeA + ";" + nodeB + ";", "Set" + nodeA + "=2;0;", "Set" + nodeB + "=2;0;",
               nodeA + "=A;", nodeB + "=B;"});
    QCOMPARE(reload.reload().started, QStringList{"B"});
    QVERIFY(registry.worker(1)->isPortOpen());
    // B comes back to the place it had, first on the second port, so the parked worker is used
    // again rather than a third one added. The outer braces make the optional, the inner ones the
    // position.
    QCOMPARE(registry.findChannel("B"), (std::optional<ChannelPosition>{{1, 0}}));
    ChannelShutdown(registry).stopWorkers();
}

// A and B share a serial port whose baud rate changes, while C on a TCP node must be left alone.
void TestChannelReload::changedPortSettingsRestartItsChannels()
{
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    const QString port = line.endA();
    for (const char *name : {"A", "B"}) {
        ChannelFileFields serial = channel(name, port);
        serial.commType = 0;
        store(serial);
    }
    store(channel("C", nodeB));
    // Nothing but the baud rate varies between the two calls, so what the reload reports comes
    // from that one value.
    const auto conf = [&](const QString &baud) {
        writeConf({"DEVICES=" + port + ";" + nodeB + ";", "Set" + port + "=0;" + baud + ";8;0;0;0;",
                   "Set" + nodeB + "=2;0;", port + "=A;B;", nodeB + "=C;"});
    };
    conf("19200");
    PortRegistry registry;
    ChannelReload reload(registry);
    load(registry, reload);
    QCOMPARE(registry.worker(0)->baudRate(), 19200u);
    conf("9600");

    const ChannelReload::Changes changes = reload.reload();

    QCOMPARE(changes.restarted, (QStringList{"A", "B"}));
    // A restarted channel must be listed once, as restarted, and not also as stopped and started.
    QVERIFY(changes.started.isEmpty() && changes.stopped.isEmpty());
    QCOMPARE(registry.worker(0)->baudRate(), 9600u);
    QCOMPARE(registry.worker(0)->runningChannels.load(), 2);
    QVERIFY(registry.worker(0)->isPortOpen());
    QVERIFY(registry.slot({1, 0}).active.load());
    ChannelShutdown(registry).stopWorkers();
}

void TestChannelReload::changedCombinedReadsRestartTheirPortsChannels()
{
    for (const char *name : {"A", "B"})
        store(channel(name, nodeA));
    store(channel("C", nodeB));
    // The first call passes an empty string, which leaves no Combine line; the second one turns
    // combined reads on for node A.
    const auto conf = [&](const QString &combine) {
        writeConf({"DEVICES=" + nodeA + ";" + nodeB + ";", "Set" + nodeA + "=2;0;", "Set" + nodeB + "=2;0;",
                   nodeA + "=A;B;", nodeB + "=C;", combine});
    };
    conf(QString());
    PortRegistry registry;
    ChannelReload reload(registry);
    load(registry, reload);
    QVERIFY(!registry.worker(0)->combining());
    conf("Combine" + nodeA + "=1");

    const ChannelReload::Changes changes = reload.reload();

    QCOMPARE(changes.restarted, (QStringList{"A", "B"}));
    QVERIFY(registry.worker(0)->combining());
    // The line names node A, so the worker of node B must not combine, and its channel C is
    // missing from the restarted ones above.
    QVERIFY(!registry.worker(1)->combining());
    QVERIFY(registry.worker(0)->isPortOpen());
    ChannelShutdown(registry).stopWorkers();
}

QTEST_GUILESS_MAIN(TestChannelReload)
#include "tst_channelreload.moc"
