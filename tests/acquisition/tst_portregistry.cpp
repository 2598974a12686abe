#include "TPortRegistry.h"
#include "TRecordingReport.h"
#include "TSeriThread.h"

#include <QtTest>

class TestPortRegistry : public QObject {
    Q_OBJECT

private slots:
    void registeredPortGetsTheNextIndexAndAParkedWorker();
    void workerFollowsTheChannelNameCount();
    void findChannel_data();
    void findChannel();
    void portIndexesEndAt252();
};

void TestPortRegistry::registeredPortGetsTheNextIndexAndAParkedWorker()
{
    TRecordingReport report;
    TPortRegistry registry(&report);
    QCOMPARE(registry.RegisterPort(QStringLiteral("COM3")), 0);
    QCOMPARE(registry.RegisterPort(QStringLiteral("10.0.0.5:502")), 1);
    QCOMPARE(registry.RegisterPort(QStringLiteral("/dev/ttyUSB0")), 2);

    QCOMPARE(registry.PortList,
             (QStringList{QStringLiteral("COM3"), QStringLiteral("10.0.0.5:502"), QStringLiteral("/dev/ttyUSB0")}));
    TSeriThread *third = registry.ThreadTable[2];
    QVERIFY(third);
    QCOMPARE(third->PortName(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(third->PortIndex.load(), 2);
    QVERIFY(!third->isRunning());
    QVERIFY(!third->IsPortOpen());
    QVERIFY(registry.ChannelNames[2].isEmpty());
    QVERIFY(!registry.ThreadTable[3]);
    QVERIFY(registry.DeviceList.isEmpty());
    QVERIFY(!registry.StartupLoaded);
    QCOMPARE(registry.Report(), &report);
}

void TestPortRegistry::workerFollowsTheChannelNameCount()
{
    TPortRegistry registry;
    registry.RegisterPort(QStringLiteral("COM1"));
    TChannelNameList &names = registry.ChannelNames[0];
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

    TPortRegistry registry;
    for (const char *id : {"COM1", "COM2", "COM3"})
        registry.RegisterPort(QString::fromLatin1(id));
    registry.ChannelNames[1].assign({QStringLiteral("T1"), QString(), QStringLiteral("Flow")});
    registry.ThreadTable[1]->Slots[0].ChannelName = QStringLiteral("T1");
    registry.ThreadTable[1]->Slots[2].ChannelName = QStringLiteral("Flow");
    registry.ThreadTable[1]->Slots[3].ChannelName = QStringLiteral("Stale");
    registry.ChannelNames[2].assign({QStringLiteral("Level"), QStringLiteral("Flow")});
    registry.ThreadTable[2]->Slots[0].ChannelName = QStringLiteral("Level");
    registry.ThreadTable[2]->Slots[1].ChannelName = QStringLiteral("Flow");

    const auto found = registry.FindChannel(name);
    if (port < 0) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(found->first, port);
        QCOMPARE(found->second, slot);
    }
}

void TestPortRegistry::portIndexesEndAt252()
{
    TPortRegistry registry;
    for (int i = 0; i < TPortRegistry::MaxPorts; ++i)
        QCOMPARE(registry.RegisterPort(QStringLiteral("N%1").arg(i)), i);
    QCOMPARE(registry.RegisterPort(QStringLiteral("one too many")), -1);
    QCOMPARE(registry.PortList.size(), TPortRegistry::MaxPorts);
    QVERIFY(!registry.ThreadTable[TSeriThread::WritePortIndex]);
}

QTEST_GUILESS_MAIN(TestPortRegistry)
#include "tst_portregistry.moc"
