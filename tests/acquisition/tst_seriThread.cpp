#include "DataLog.h"
#include "TChannelNameList.h"
#include "TRecordingReport.h"
#include "TSeriThread.h"
#include "TestChannel.h"
#include "TestPeers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// The poll loop against a libmodbus Modbus TCP slave: visiting order, read
// interval, the idle pause, the change filter, delivery, parking and reconnecting.
class TestSeriThread : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void visitsSlotsInChannelOrder_data();
    void visitsSlotsInChannelOrder();
    void pollRate_data();
    void pollRate();
    void changeFilterDropsRepeatedTexts_data();
    void changeFilterDropsRepeatedTexts();
    void deliversToChartsThenListThenLog();
    void closePortParksBetweenPollsAndOpenPortResumes();
    void closePortWaitsForThePollInProgress();
    void openPortFailsWithoutADevice_data();
    void openPortFailsWithoutADevice();
    void closePortCutsTheReconnectPauseShort();
    void shortTimeOutStillEndsTheWait_data();
    void shortTimeOutStillEndsTheWait();
    void stopEndsTheWorkerAndReleasesThePort();

private:
    // A Modbus TCP worker on the peer, with the given channel names counted.
    void connectWorker(const QStringList &channelNames);
    // Starts the channel on slot 0, logging to the temporary folder, and opens the port.
    bool startAndOpen(TTestChannel channel);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<TModbusPeer> peer;
    TRecordingReport report;
    TChannelNameList names;
    std::unique_ptr<TSeriThread> thread;
};

void TestSeriThread::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    thread = std::make_unique<TSeriThread>(&report);
}

void TestSeriThread::cleanup()
{
    thread.reset();
    peer.reset();
    logs.reset();
}

void TestSeriThread::connectWorker(const QStringList &channelNames)
{
    TPeerOptions options;
    options.log = true;
    peer = TModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign(channelNames);
    thread->SetChannelCountSource(names.countSource());
    thread->CommType = 2;
    thread->CreateSocket();
    thread->SetSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    thread->RunningChannels = 1;
}

bool TestSeriThread::startAndOpen(TTestChannel channel)
{
    channel.Directory = logs->path();
    StartTestChannel(*thread, 0, channel);
    return thread->OpenPort();
}

void TestSeriThread::visitsSlotsInChannelOrder_data()
{
    QTest::addColumn<int>("channelCount");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    QTest::newRow("three channels") << 3 << 0 << QStringList{a, b, c, a, b, c, a, b, c};
    QTest::newRow("one channel, other slots beyond the list") << 1 << 4 << QStringList{a, a, a, a, a, a};
    QTest::newRow("write worker uses slot 0 only") << 3 << int(TSeriThread::WritePortIndex)
                                                   << QStringList{a, a, a, a, a, a};
}

void TestSeriThread::visitsSlotsInChannelOrder()
{
    QFETCH(int, channelCount);
    QFETCH(int, portIndex);
    QFETCH(QStringList, expected);

    connectWorker(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}.mid(0, channelCount));
    thread->PortIndex = portIndex;
    const QStringList channelNames{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int i = 0; i < channelNames.size(); ++i) {
        TTestChannel channel;
        channel.Name = channelNames[i];
        channel.Offset = i;
        channel.ReadInterval = 0;
        channel.Directory = logs->path();
        StartTestChannel(*thread, i, channel);
    }
    QVERIFY(thread->OpenPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= expected.size(), 10000);
    QCOMPARE(report.valueChannels().mid(0, expected.size()), expected);
}

void TestSeriThread::pollRate_data()
{
    QTest::addColumn<int>("runningChannels");
    QTest::addColumn<uint>("readInterval");
    QTest::addColumn<int>("fewestPolls");
    QTest::addColumn<int>("mostPolls");
    // About 20 polls in two seconds; the bounds only catch a wrong schedule.
    QTest::newRow("polls at its read interval") << 1 << 100u << 12 << 21;
    // Half a second per iteration: about four polls, never dozens.
    QTest::newRow("idle port pauses every iteration") << 0 << 0u << 2 << 5;
}

void TestSeriThread::pollRate()
{
    QFETCH(int, runningChannels);
    QFETCH(uint, readInterval);
    QFETCH(int, fewestPolls);
    QFETCH(int, mostPolls);
    connectWorker({QStringLiteral("Flow")});
    thread->RunningChannels = runningChannels;
    TTestChannel channel;
    channel.ReadInterval = readInterval;
    QVERIFY(startAndOpen(channel));

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);
    QTest::qWait(2000);
    const int polls = report.valueCount() - 1;
    QVERIFY2(polls >= fewestPolls && polls <= mostPolls, qPrintable(QString::number(polls)));
}

void TestSeriThread::changeFilterDropsRepeatedTexts_data()
{
    QTest::addColumn<bool>("logOnlyChanges");
    QTest::newRow("log only changes") << true;
    QTest::newRow("log every value") << false;
}

void TestSeriThread::changeFilterDropsRepeatedTexts()
{
    QFETCH(bool, logOnlyChanges);
    connectWorker({QStringLiteral("Flow")});
    TTestChannel channel;
    channel.ReadInterval = 0;
    channel.LogOnlyChanges = logOnlyChanges;
    QVERIFY(startAndOpen(channel));

    QVERIFY(peer->waitForRequests(6, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);
    if (logOnlyChanges) {
        QCOMPARE(report.valueCount(), 1);
        QCOMPARE(thread->Slots[0].LastValue, QStringLiteral("23") + SystemDecimalPoint() + QStringLiteral("5"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 5, 5000);
    }
}

void TestSeriThread::deliversToChartsThenListThenLog()
{
    connectWorker({QStringLiteral("Flow")});
    thread->PortIndex = 3;
    TTestChannel channel;
    channel.Directory = logs->path();
    StartTestChannel(*thread, 0, channel);
    thread->Slots[0].PointColor = 0x00336699;
    thread->Slots[0].setChartBindings({{QStringLiteral("Flow"), 3, 0}, {QStringLiteral("Flow"), 5, 7}});
    QVERIFY(thread->OpenPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);
    thread->ClosePort();
    const QStringList events = report.events();
    QVERIFY(events.size() >= 3);
    QCOMPARE(events.mid(0, 3), (QStringList{QStringLiteral("chart Flow"), QStringLiteral("chart Flow"),
                                            QStringLiteral("value Flow")}));

    const QList<TRecordingReport::Point> points = report.points();
    const QString text = QStringLiteral("23") + SystemDecimalPoint() + QStringLiteral("5");
    QCOMPARE(points[0].PortIndex, 3);
    QCOMPARE(points[1].PortIndex, 5);
    QCOMPARE(points[1].SlotIndex, 7);
    QCOMPARE(points[0].Y, 23.5);
    QCOMPARE(points[0].Label, QStringLiteral("Flow ") + text);
    QCOMPARE(points[0].Colour, 0x00336699u);
    // The sample time is the start time plus the time to the request.
    const double sinceStartDays = points[0].X - thread->Slots[0].StartTime;
    QVERIFY2(sinceStartDays >= 0 && sinceStartDays < 5.0 / 86400, qPrintable(QString::number(sinceStartDays)));
    // The first value starts the data log file at once.
    QVERIFY(QFile::exists(DataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1)));
    QCOMPARE(report.values().first(), QStringLiteral("Flow=") + text);
}

void TestSeriThread::closePortParksBetweenPollsAndOpenPortResumes()
{
    connectWorker({QStringLiteral("Flow")});
    TTestChannel channel;
    channel.ReadInterval = 0;
    QVERIFY(startAndOpen(channel));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 3, 5000);

    QVERIFY(thread->ClosePort());
    QVERIFY(thread->IsParked());
    QVERIFY(!thread->IsPortOpen());
    QCOMPARE(thread->Busy.load(), 0);
    const int parkedCount = report.valueCount();
    QTest::qWait(300);
    QCOMPARE(report.valueCount(), parkedCount);

    QVERIFY(thread->OpenPort());
    QVERIFY(!thread->IsParked());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= parkedCount + 3, 5000);
}

void TestSeriThread::closePortWaitsForThePollInProgress()
{
    TPeerOptions options;
    options.delayMs = 400;
    peer = TModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    thread->CommType = 2;
    thread->RunningChannels = 1;
    thread->CreateSocket();
    thread->SetSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    TTestChannel channel;
    channel.ResponseTime = 0;
    channel.TimeOut = 2000;
    QVERIFY(startAndOpen(channel));

    QTRY_VERIFY_WITH_TIMEOUT(thread->Busy.load() == 1 && thread->Slots[0].LastPollCounter != 0, 5000);
    QVERIFY(thread->ClosePort());
    // The poll that was under way ran to its end: its value arrived.
    QCOMPARE(report.valueCount(), 1);
    QCOMPARE(thread->Busy.load(), 0);
}

void TestSeriThread::openPortFailsWithoutADevice_data()
{
    QTest::addColumn<int>("commType");
    QTest::newRow("missing serial device") << 0;
    QTest::newRow("node refuses the connection") << 2;
}

void TestSeriThread::openPortFailsWithoutADevice()
{
    QFETCH(int, commType);
    thread->CommType = commType;
    if (commType == 0) {
        thread->SetPortName(logs->filePath(QStringLiteral("no-such-tty")));
    } else {
        thread->CreateSocket();
        thread->SetSocketAddress(QStringLiteral("127.0.0.1"), quint16(TModbusPeer::FreeTcpPort()));
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!thread->OpenPort());
    QVERIFY(clock.elapsed() < 4500);
    QVERIFY(thread->IsParked());
    QCOMPARE(thread->PortOpen.load(), 0);
    QVERIFY(thread->ClosePort());
}

void TestSeriThread::closePortCutsTheReconnectPauseShort()
{
    connectWorker({QStringLiteral("Flow")});
    TTestChannel channel;
    channel.ReadInterval = 0;
    QVERIFY(startAndOpen(channel));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);

    peer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(thread->PortOpen.load() == 0, 5000);
    QTest::qWait(300); // now inside the pause before reconnecting
    QElapsedTimer clock;
    clock.start();
    QVERIFY(thread->ClosePort());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(thread->IsParked());

    QVERIFY(peer->restart());
    report.clear();
    QVERIFY(thread->OpenPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);
}

void TestSeriThread::shortTimeOutStillEndsTheWait_data()
{
    QTest::addColumn<uint>("timeOut");
    QTest::newRow("0 ms") << 0u;
    QTest::newRow("5 ms") << 5u;
    QTest::newRow("10 ms") << 10u;
}

void TestSeriThread::shortTimeOutStillEndsTheWait()
{
    QFETCH(uint, timeOut);
    // A serial slave that never answers: every poll ends in "TIMEOUT ERROR".
    TPtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    TPeerOptions options;
    options.silent = true;
    peer = TModbusPeer::startLibmodbusRtu(line.endB(), options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    thread->SetPortName(line.endA());
    thread->RunningChannels = 1;
    TTestChannel channel;
    channel.ResponseTime = 0;
    channel.TimeOut = timeOut;
    channel.ReadInterval = 0;
    QVERIFY(startAndOpen(channel));

    QTRY_VERIFY_WITH_TIMEOUT(report.messages().size() >= 3, 5000);
    QCOMPARE(report.messages().first(), QStringLiteral("Flow : TIMEOUT ERROR"));
    QCOMPARE(report.valueCount(), 0);
    QVERIFY(thread->ClosePort());
}

void TestSeriThread::stopEndsTheWorkerAndReleasesThePort()
{
    connectWorker({QStringLiteral("Flow")});
    QVERIFY(startAndOpen(TTestChannel()));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);

    thread->Stop();
    QVERIFY(thread->isFinished());
    QCOMPARE(thread->PortOpen.load(), 0);
    QVERIFY(!thread->OpenPort());
}

QTEST_GUILESS_MAIN(TestSeriThread)
#include "tst_seriThread.moc"
