#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/publish/ValueSink.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>

namespace {

// Keeps the samples the worker hands to the value sink.
class RecordingSink final : public ValueSink {
public:
    void takeValue(const QString &, const QString &, const Sample &sample) override
    {
        QMutexLocker locker(&lock);
        taken.append(sample);
    }
    void takeError(const QString &, const QString &, double, const QString &) override {}
    QList<Sample> samples() const
    {
        QMutexLocker locker(&lock);
        return taken;
    }

private:
    mutable QMutex lock;
    QList<Sample> taken;
};

} // namespace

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
    void scaledChannelDeliversItsEngineeringValue_data();
    void scaledChannelDeliversItsEngineeringValue();
    void curvesBreakAfterASilence();
    void closePortParksBetweenPollsAndOpenPortResumes();
    void closePortWaitsForThePollInProgress();
    void openPortFailsWithoutADevice_data();
    void openPortFailsWithoutADevice();
    void closePortCutsTheReconnectPauseShort();
    void shortTimeOutStillEndsTheWait_data();
    void shortTimeOutStillEndsTheWait();
    void silentNodeTimesOut_data();
    void silentNodeTimesOut();
    void stopEndsTheWorkerAndReleasesThePort();

private:
    // A Modbus TCP worker on the peer, with the given channel names counted.
    void connectWorker(const QStringList &channelNames);
    // Starts the channel on slot 0, logging to the temporary folder, and opens the port.
    bool startAndOpen(TestChannel channel);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    std::unique_ptr<PortWorker> thread;
};

void TestSeriThread::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    thread = std::make_unique<PortWorker>(&report);
}

void TestSeriThread::cleanup()
{
    thread.reset();
    peer.reset();
    logs.reset();
}

void TestSeriThread::connectWorker(const QStringList &channelNames)
{
    PeerOptions options;
    options.log = true;
    peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign(channelNames);
    thread->setChannelCountSource(names.countSource());
    thread->setCommType(CommType::ModbusTcp);
    thread->createSocket();
    thread->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    thread->runningChannels = 1;
}

bool TestSeriThread::startAndOpen(TestChannel channel)
{
    channel.directory = logs->path();
    startTestChannel(*thread, 0, channel);
    return thread->openPort();
}

void TestSeriThread::visitsSlotsInChannelOrder_data()
{
    QTest::addColumn<int>("channelCount");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    QTest::newRow("three channels") << 3 << 0 << QStringList{a, b, c, a, b, c, a, b, c};
    QTest::newRow("one channel, other slots beyond the list") << 1 << 4 << QStringList{a, a, a, a, a, a};
    QTest::newRow("write worker uses slot 0 only") << 3 << int(PortWorker::WritePortIndex)
                                                   << QStringList{a, a, a, a, a, a};
}

void TestSeriThread::visitsSlotsInChannelOrder()
{
    QFETCH(int, channelCount);
    QFETCH(int, portIndex);
    QFETCH(QStringList, expected);

    connectWorker(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}.mid(0, channelCount));
    thread->portIndex = portIndex;
    const QStringList channelNames{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int i = 0; i < channelNames.size(); ++i) {
        TestChannel channel;
        channel.name = channelNames[i];
        channel.offset = i;
        channel.readInterval = 0;
        channel.directory = logs->path();
        startTestChannel(*thread, i, channel);
    }
    QVERIFY(thread->openPort());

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
    thread->runningChannels = runningChannels;
    TestChannel channel;
    channel.readInterval = readInterval;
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
    TestChannel channel;
    channel.readInterval = 0;
    channel.logOnlyChanges = logOnlyChanges;
    QVERIFY(startAndOpen(channel));

    QVERIFY(peer->waitForRequests(6, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);
    // Parked, the worker leaves the slot alone while it is read.
    QVERIFY(thread->closePort());
    if (logOnlyChanges) {
        QCOMPARE(report.valueCount(), 1);
        QCOMPARE(thread->channelSlot(0).lastValue, QStringLiteral("23") + systemDecimalPoint() + QStringLiteral("5"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 5, 5000);
    }
}

void TestSeriThread::deliversToChartsThenListThenLog()
{
    connectWorker({QStringLiteral("Flow")});
    thread->portIndex = 3;
    TestChannel channel;
    channel.directory = logs->path();
    startTestChannel(*thread, 0, channel);
    thread->channelSlot(0).setChartBindings({{QStringLiteral("Flow"), {3, 0}}, {QStringLiteral("Flow"), {5, 7}}});
    RecordingSink sink;
    thread->setValueSink(&sink);
    QVERIFY(thread->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1 && !sink.samples().isEmpty(), 5000);
    thread->closePort();
    thread->setValueSink(nullptr);
    const QStringList events = report.events();
    QVERIFY(events.size() >= 3);
    QCOMPARE(events.mid(0, 3), (QStringList{QStringLiteral("chart Flow"), QStringLiteral("chart Flow"),
                                            QStringLiteral("value Flow")}));

    const QList<RecordingReport::Point> points = report.points();
    const QString text = QStringLiteral("23") + systemDecimalPoint() + QStringLiteral("5");
    QCOMPARE(points[0].window, (ChannelPosition{3, 0}));
    QCOMPARE(points[1].window, (ChannelPosition{5, 7}));
    QCOMPARE(points[0].y, 23.5);
    QCOMPARE(points[0].text, text);
    // The sample time is the start time plus the time to the request, kept to
    // ten decimals of a day (so a request in the first millisecond may round below,
    // by half a step and the double's own rounding of a five-digit day count).
    const double sinceStartDays = points[0].x - thread->channelSlot(0).startTime;
    QVERIFY2(sinceStartDays >= -0.6e-10 && sinceStartDays < 5.0 / 86400, qPrintable(QString::number(sinceStartDays)));
    // The first value starts the data log file at once.
    QVERIFY(QFile::exists(dataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1)));
    QCOMPARE(report.values().first(), QStringLiteral("Flow=") + text);

    // The log, the curves and the sink have the one sample of the answer.
    const Sample published = sink.samples().first();
    QCOMPARE(std::bit_cast<quint64>(published.time), std::bit_cast<quint64>(points[0].x));
    QCOMPARE(std::bit_cast<quint64>(published.value), std::bit_cast<quint64>(points[0].y));
    QCOMPARE(published.text, text);
    const QStringList logged = logFileLines(dataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1));
    QVERIFY(logged.size() >= 4);
    QCOMPARE(logged.at(3).section(';', 1), formatLogTime(points[0].x, systemDecimalPoint()) + ';' + text);
}

void TestSeriThread::scaledChannelDeliversItsEngineeringValue_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text"); // with '.' for the system's decimal point
    // Holding register 10 holds 235; coil 0 is off.
    QTest::newRow("register: 235 × 0.5 - 10") << 3 << 10 << 107.5 << "107.50";
    // Unscaled, a coil keeps the value format as before; scaled it would read -10.00.
    QTest::newRow("coil: a bit is not scaled") << 1 << 0 << 0.0 << "0.00";
}

// What the list shows, the log keeps, the curve draws and the broker gets is the
// engineering value, with the unit beside it.
void TestSeriThread::scaledChannelDeliversItsEngineeringValue()
{
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(double, value);
    QFETCH(QString, text);
    text.replace(QLatin1Char('.'), systemDecimalPoint());
    connectWorker({QStringLiteral("Flow")});
    thread->portIndex = 3;
    TestChannel channel;
    channel.directory = logs->path();
    channel.function = functionFromCode(function).value();
    channel.offset = offset;
    channel.decimalsIndex = 2;
    channel.scaling = ValueScaling{0.5, -10, QStringLiteral("°C")};
    startTestChannel(*thread, 0, channel);
    thread->channelSlot(0).setChartBindings({{QStringLiteral("Flow"), {3, 0}}});
    RecordingSink sink;
    thread->setValueSink(&sink);
    QVERIFY(thread->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1 && !sink.samples().isEmpty(), 5000);
    thread->closePort();
    thread->setValueSink(nullptr);
    QCOMPARE(report.values().first(), QStringLiteral("Flow=") + text);
    QCOMPARE(report.points().first().y, value);
    const Sample published = sink.samples().first();
    QCOMPARE(published.text, text);
    QCOMPARE(published.value, value);
    QCOMPARE(published.unit, QStringLiteral("°C"));
    const QStringList logged = logFileLines(dataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1));
    QVERIFY(logged.size() >= 4);
    QCOMPARE(logged.at(3).section(';', 2), text);
}

void TestSeriThread::curvesBreakAfterASilence()
{
    connectWorker({QStringLiteral("Flow")});
    TestChannel channel;
    channel.readInterval = 100;
    channel.directory = logs->path();
    startTestChannel(*thread, 0, channel);
    thread->channelSlot(0).setChartBindings({{QStringLiteral("Flow"), {0, 0}}});
    QVERIFY(thread->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.points().size() >= 4, 5000);
    // The run's first point starts a stretch of its own (the curve may hold points
    // from the logs); steady values join it.
    QCOMPARE(report.breaks(), QList<int>{0});

    // Stopped for ten read intervals: the first point after it starts a new stretch.
    ChannelSlot &slot = thread->channelSlot(0);
    slot.active.store(false, std::memory_order_release);
    QTest::qWait(1000);
    const int before = int(report.points().size());
    slot.active.store(true, std::memory_order_release);
    QTRY_VERIFY_WITH_TIMEOUT(report.points().size() >= before + 3, 5000);
    QCOMPARE(report.breaks(), (QList<int>{0, before}));
}

void TestSeriThread::closePortParksBetweenPollsAndOpenPortResumes()
{
    connectWorker({QStringLiteral("Flow")});
    TestChannel channel;
    channel.readInterval = 0;
    QVERIFY(startAndOpen(channel));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 3, 5000);

    QVERIFY(thread->closePort());
    QVERIFY(thread->isParked());
    QVERIFY(!thread->isPortOpen());
    QCOMPARE(thread->busy.load(), 0);
    const int parkedCount = report.valueCount();
    QTest::qWait(300);
    QCOMPARE(report.valueCount(), parkedCount);

    QVERIFY(thread->openPort());
    QVERIFY(!thread->isParked());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= parkedCount + 3, 5000);
}

void TestSeriThread::closePortWaitsForThePollInProgress()
{
    PeerOptions options;
    options.delayMs = 400;
    peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    thread->setCommType(CommType::ModbusTcp);
    thread->runningChannels = 1;
    thread->createSocket();
    thread->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    TestChannel channel;
    channel.responseTime = 0;
    channel.timeOut = 2000;
    QVERIFY(startAndOpen(channel));

    QTRY_VERIFY_WITH_TIMEOUT(thread->busy.load() == 1 && thread->channelSlot(0).lastPollCounter != 0, 5000);
    QVERIFY(thread->closePort());
    // The poll that was under way ran to its end: its value arrived.
    QCOMPARE(report.valueCount(), 1);
    QCOMPARE(thread->busy.load(), 0);
}

void TestSeriThread::openPortFailsWithoutADevice_data()
{
    QTest::addColumn<CommType>("commType");
    QTest::newRow("missing serial device") << CommType::Serial;
    QTest::newRow("node refuses the connection") << CommType::ModbusTcp;
}

void TestSeriThread::openPortFailsWithoutADevice()
{
    QFETCH(CommType, commType);
    thread->setCommType(commType);
    if (commType == CommType::Serial) {
        thread->setPortName(logs->filePath(QStringLiteral("no-such-tty")));
    } else {
        thread->createSocket();
        thread->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(ModbusPeer::freeTcpPort()));
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!thread->openPort());
    QVERIFY(clock.elapsed() < 4500);
    // Not parked: the port is tried again every few seconds until it can be had.
    QVERIFY(!thread->isParked());
    QCOMPARE(thread->portOpen.load(), 0);
    QVERIFY(thread->closePort());
    QVERIFY(thread->isParked());
}

void TestSeriThread::closePortCutsTheReconnectPauseShort()
{
    connectWorker({QStringLiteral("Flow")});
    TestChannel channel;
    channel.readInterval = 0;
    QVERIFY(startAndOpen(channel));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);

    peer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(thread->portOpen.load() == 0, 5000);
    QTest::qWait(300); // now inside the pause before reconnecting
    QElapsedTimer clock;
    clock.start();
    QVERIFY(thread->closePort());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(thread->isParked());

    QVERIFY(peer->restart());
    report.clear();
    QVERIFY(thread->openPort());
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
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    PeerOptions options;
    options.silent = true;
    peer = ModbusPeer::startLibmodbusRtu(line.endB(), options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    thread->setPortName(line.endA());
    thread->runningChannels = 1;
    TestChannel channel;
    channel.responseTime = 0;
    channel.timeOut = timeOut;
    channel.readInterval = 0;
    QVERIFY(startAndOpen(channel));

    QTRY_VERIFY_WITH_TIMEOUT(report.messages().size() >= 3, 5000);
    QCOMPARE(report.messages().first(), QStringLiteral("Flow : TIMEOUT ERROR"));
    QCOMPARE(report.valueCount(), 0);
    QVERIFY(thread->closePort());
}

void TestSeriThread::silentNodeTimesOut_data()
{
    QTest::addColumn<CommType>("commType");
    QTest::newRow("Modbus TCP") << CommType::ModbusTcp;
    QTest::newRow("RTU frames over TCP") << CommType::SerialFramesOverTcp;
}

// A node that takes the requests and never answers (a wrong unit id, a gateway that
// drops them): each poll ends in "TIMEOUT ERROR" after the time-out, in the status
// bar and the error log, as on a serial line; it counts no error.
void TestSeriThread::silentNodeTimesOut()
{
    QFETCH(CommType, commType);
    QTcpServer deaf; // the kernel accepts the connection; nothing is ever read or sent
    quint16 port = 0;
    if (commType == CommType::ModbusTcp) {
        PeerOptions options;
        options.silent = true;
        peer = ModbusPeer::startLibmodbusTcp(options);
        QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
        port = quint16(peer->port());
    } else {
        QVERIFY(deaf.listen(QHostAddress::LocalHost));
        port = deaf.serverPort();
    }
    thread->setCommType(commType);
    thread->createSocket();
    thread->setSocketAddress(QStringLiteral("127.0.0.1"), port);
    thread->runningChannels = 1;
    TestChannel channel;
    channel.readInterval = 100;
    channel.responseTime = 20;
    channel.timeOut = 200;
    QVERIFY(startAndOpen(channel));

    QTRY_VERIFY_WITH_TIMEOUT(report.messages().count(QStringLiteral("Flow : TIMEOUT ERROR")) >= 3, 5000);
    QCOMPARE(report.messages().count(), report.messages().count(QStringLiteral("Flow : TIMEOUT ERROR")));
    QCOMPARE(report.valueCount(), 0);
    QCOMPARE(thread->errorCount.load(), 0);
    QVERIFY(thread->closePort());
    const QStringList errors = logFileLines(errorLogFilePath(thread->channelSlot(0)));
    QVERIFY(errors.size() >= 3);
    QVERIFY2(errors.first().endsWith(QLatin1String(" Flow : TIMEOUT ERROR")), qPrintable(errors.first()));
}

void TestSeriThread::stopEndsTheWorkerAndReleasesThePort()
{
    connectWorker({QStringLiteral("Flow")});
    QVERIFY(startAndOpen(TestChannel()));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 5000);

    thread->stop();
    QVERIFY(thread->isFinished());
    QCOMPARE(thread->portOpen.load(), 0);
    QVERIFY(!thread->openPort());
}

QTEST_GUILESS_MAIN(TestSeriThread)
#include "tst_portworker.moc"
