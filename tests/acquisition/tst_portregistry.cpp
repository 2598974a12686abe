#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/RecordingReport.h"

#include <QtTest>

class TestPortRegistry : public QObject {
    Q_OBJECT

private slots:
    void registeredPortGetsTheNextIndexAndAParkedWorker();
    void workerFollowsTheChannelNameCount();
    void findChannel_data();
    void findChannel();
    void portIndexesEndAt252();
    void slotAtNamesOnlySlotsOfRegisteredPorts_data();
    void slotAtNamesOnlySlotsOfRegisteredPorts();
    void devicesListEachPortOnce();
};

void TestPortRegistry::registeredPortGetsTheNextIndexAndAParkedWorker()
{
    RecordingReport report;
    PortRegistry registry(&report);
    QCOMPARE(registry.registerPort(QStringLiteral("COM3")), 0);
    QCOMPARE(registry.registerPort(QStringLiteral("10.0.0.5:502")), 1);
    QCOMPARE(registry.registerPort(QStringLiteral("/dev/ttyUSB0")), 2);

    QCOMPARE(registry.ports(),
             (QStringList{QStringLiteral("COM3"), QStringLiteral("10.0.0.5:502"), QStringLiteral("/dev/ttyUSB0")}));
    PortWorker *third = registry.worker(2);
    QVERIFY(third);
    QCOMPARE(third->portName(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(third->portIndex.load(), 2);
    QVERIFY(!third->isRunning());
    QVERIFY(!third->isPortOpen());
    QVERIFY(registry.channelNames(2).isEmpty());
    QVERIFY(!registry.worker(3));
    QVERIFY(registry.devices().isEmpty());
    QVERIFY(!registry.isStartupLoaded());
    QCOMPARE(registry.report(), &report);
}

void TestPortRegistry::workerFollowsTheChannelNameCount()
{
    PortRegistry registry;
    registry.registerPort(QStringLiteral("COM1"));
    ChannelNameList &names = registry.channelNames(0);
    const std::atomic<int> *count = names.countSource();
    names.append(QStringLiteral("A"));
    names.append(QStringLiteral("B"));
    QCOMPARE(count->load(), 2);
    names.replace(0, QString()); // a freed slot keeps its place
    QCOMPARE(count->load(), 2);
    QCOMPARE(names.at(1), QStringLiteral("B"));
    names.assign({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QCOMPARE(count->load(), 3);
    names.clear();
    QCOMPARE(count->load(), 0);
}

void TestPortRegistry::findChannel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("slot");
    QTest::newRow("on two ports: lower index") << QStringLiteral("Flow") << 1 << 2;
    QTest::newRow("only on the later port") << QStringLiteral("Level") << 2 << 0;
    QTest::newRow("letter case counts") << QStringLiteral("flow") << -1 << -1;
    QTest::newRow("unknown") << QStringLiteral("Pressure") << -1 << -1;
    QTest::newRow("slot beyond the name list") << QStringLiteral("Stale") << -1 << -1;
}

void TestPortRegistry::findChannel()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QFETCH(int, slot);

    PortRegistry registry;
    for (const char *id : {"COM1", "COM2", "COM3"})
        registry.registerPort(QString::fromLatin1(id));
    registry.channelNames(1).assign({QStringLiteral("T1"), QString(), QStringLiteral("Flow")});
    registry.slot({1, 0}).channelName = QStringLiteral("T1");
    registry.slot({1, 2}).channelName = QStringLiteral("Flow");
    registry.slot({1, 3}).channelName = QStringLiteral("Stale");
    registry.channelNames(2).assign({QStringLiteral("Level"), QStringLiteral("Flow")});
    registry.slot({2, 0}).channelName = QStringLiteral("Level");
    registry.slot({2, 1}).channelName = QStringLiteral("Flow");

    const auto found = registry.findChannel(name);
    if (port < 0) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(*found, (ChannelPosition{port, slot}));
    }
}

void TestPortRegistry::portIndexesEndAt252()
{
    PortRegistry registry;
    for (int i = 0; i < PortRegistry::MaxPorts; ++i)
        QCOMPARE(registry.registerPort(QStringLiteral("N%1").arg(i)), i);
    QCOMPARE(registry.registerPort(QStringLiteral("one too many")), -1);
    QCOMPARE(registry.portCount(), PortRegistry::MaxPorts);
    QVERIFY(!registry.worker(PortWorker::WritePortIndex));
}

void TestPortRegistry::slotAtNamesOnlySlotsOfRegisteredPorts_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("exists");
    QTest::newRow("first slot") << 0 << 0 << true;
    QTest::newRow("last slot of the last port") << 1 << PortWorker::SlotCount - 1 << true;
    QTest::newRow("past the last slot") << 1 << int(PortWorker::SlotCount) << false;
    QTest::newRow("no slot") << 0 << -1 << false;
    QTest::newRow("no port") << -1 << 0 << false;
    QTest::newRow("port not registered") << 2 << 0 << false;
    QTest::newRow("register write's index") << int(PortWorker::WritePortIndex) << 0 << false;
}

void TestPortRegistry::slotAtNamesOnlySlotsOfRegisteredPorts()
{
    QFETCH(int, port);
    QFETCH(int, slot);
    QFETCH(bool, exists);

    PortRegistry registry;
    registry.registerPort(QStringLiteral("COM1"));
    registry.registerPort(QStringLiteral("COM2"));
    ChannelSlot *found = registry.slotAt({port, slot});
    QCOMPARE(found != nullptr, exists);
    if (exists)
        QCOMPARE(found, &registry.worker(port)->channelSlot(slot));
}

void TestPortRegistry::devicesListEachPortOnce()
{
    PortRegistry registry;
    QVERIFY(registry.addDevice(QStringLiteral("COM1")));
    QVERIFY(registry.addDevice(QStringLiteral("10.0.0.5:502")));
    QVERIFY(!registry.addDevice(QStringLiteral("COM1")));
    QCOMPARE(registry.devices(), (QStringList{QStringLiteral("COM1"), QStringLiteral("10.0.0.5:502")}));
    QVERIFY(registry.removeDevice(QStringLiteral("COM1")));
    QVERIFY(!registry.removeDevice(QStringLiteral("COM1")));
    QCOMPARE(registry.devices(), QStringList{QStringLiteral("10.0.0.5:502")});
}

QTEST_GUILESS_MAIN(TestPortRegistry)
#include "tst_portregistry.moc"
