#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double MsPerDay = 86400000.0;

// The sample times of one channel's values, in milliseconds after its first one.
std::vector<double> sampleMsOf(const RecordingReport &report, const QString &channel)
{
    std::vector<double> times;
    for (const RecordingReport::Point &point : report.points()) {
        if (point.title == channel)
            times.push_back(point.x * MsPerDay);
    }
    for (size_t i = times.size(); i-- > 0;)
        times[i] -= times.front();
    return times;
}

// The channels in the order their polls ended, with a value or a time-out.
QString pollOrder(const RecordingReport &report)
{
    static const QRegularExpression ended(QStringLiteral("^(?:value (\\w+)|message (\\w+) : TIMEOUT ERROR)$"));
    QString order;
    for (const QString &event : report.events()) {
        const QRegularExpressionMatch match = ended.match(event);
        if (match.hasMatch())
            order += match.captured(1) + match.captured(2);
    }
    return order;
}

} // namespace

// When a port worker polls: due slots in slot order, going on after the slot
// polled last, every slot on its own grid of read intervals, a late poll made
// once, a new slot at once, and a Modbus TCP answer taken as soon as it is whole.
// Against libmodbus slaves over TCP and over a pseudo-terminal line.
class TestPollSchedule : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dueSlotsGoInSlotOrder_data();
    void dueSlotsGoInSlotOrder();
    void pollsKeepToTheirGrid();
    void latePollIsMadeOnceAndTheGridGoesOn();
    void slotsDueTogetherGoInSlotOrderAfterTheLastPolled();
    void newSlotIsPolledAtOnce();
    void closePortWakesASleepingWorker();
    void modbusTcpAnswerIsTakenWhenComplete_data();
    void modbusTcpAnswerIsTakenWhenComplete();

private:
    // A Modbus TCP worker on a libmodbus slave, with the given channel names counted.
    void connectTcpWorker(const QStringList &channelNames);
    TestChannel channel(const QString &name, int offset, uint32_t readInterval) const;
    // Starts the channel on the slot with a chart binding of its own, so that the
    // sample time of every value is recorded.
    void start(int slotIndex, const TestChannel &channel);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    std::unique_ptr<PortWorker> worker;
};

void TestPollSchedule::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    worker = std::make_unique<PortWorker>(&report);
}

void TestPollSchedule::cleanup()
{
    worker.reset();
    peer.reset();
    logs.reset();
}

void TestPollSchedule::connectTcpWorker(const QStringList &channelNames)
{
    peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign(channelNames);
    worker->setChannelCountSource(names.countSource());
    worker->setCommType(CommType::ModbusTcp);
    worker->createSocket();
    worker->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    worker->runningChannels = int(channelNames.size());
}

TestChannel TestPollSchedule::channel(const QString &name, int offset, uint32_t readInterval) const
{
    TestChannel result;
    result.name = name;
    result.offset = offset;
    result.readInterval = readInterval;
    result.directory = logs->path();
    return result;
}

void TestPollSchedule::start(int slotIndex, const TestChannel &channel)
{
    worker->channelSlot(slotIndex).setChartBindings({{channel.name, {0, slotIndex}}});
    startTestChannel(*worker, slotIndex, channel);
}

void TestPollSchedule::dueSlotsGoInSlotOrder_data()
{
    QTest::addColumn<QList<uint>>("intervals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same interval: slot order") << QList<uint>{200, 200, 200} << QStringLiteral("ABCABCABC");
    // Each time several fall due together the slot polled last is C, so the walk
    // starts again at A. (Were it to start in the middle, which of slots falling
    // due a fraction of a millisecond apart is due first would depend on how
    // promptly the worker woke.)
    QTest::newRow("faster slots after a slower one") << QList<uint>{200, 100, 100}
                                                     << QStringLiteral("ABCBCABCBCABC");
    QTest::newRow("the slowest first") << QList<uint>{400, 200, 100}
                                       << QStringLiteral("ABCCBCCABCCBCC");
}

void TestPollSchedule::dueSlotsGoInSlotOrder()
{
    QFETCH(QList<uint>, intervals);
    QFETCH(QString, expected);
    const QStringList channelNames{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    connectTcpWorker(channelNames);
    for (int i = 0; i < channelNames.size(); ++i)
        start(i, channel(channelNames[i], i, intervals[i]));
    QVERIFY(worker->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= expected.size(), 10000);
    QCOMPARE(report.valueChannels().mid(0, int(expected.size())).join(QString()), expected);
}

void TestPollSchedule::pollsKeepToTheirGrid()
{
    // With each period measured from the previous request, every poll would add
    // its own lateness to the next; on the grid the n-th poll stays near n x 100 ms.
    connectTcpWorker({QStringLiteral("Flow")});
    start(0, channel(QStringLiteral("Flow"), PeerRegisterMap::HoldingFlow, 100));
    QVERIFY(worker->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 31, 10000);
    worker->closePort();

    const std::vector<double> times = sampleMsOf(report, QStringLiteral("Flow"));
    std::vector<double> lateness;
    for (size_t n = 0; n < 31; ++n)
        lateness.push_back(times[n] - double(n) * 100);
    QVERIFY2(*std::min_element(lateness.begin(), lateness.end()) > -1.5, "a poll came before its time");
    std::nth_element(lateness.begin(), lateness.begin() + 15, lateness.end());
    QVERIFY2(lateness[15] < 8, qPrintable(QStringLiteral("median lateness %1 ms").arg(lateness[15])));
}

void TestPollSchedule::latePollIsMadeOnceAndTheGridGoesOn()
{
    // Slot 1 holds the port for half a second: it asks a slave that is not
    // there, so the worker waits for its time-out. Slot 0's polls due at 200
    // and 400 ms pass meanwhile.
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    peer = ModbusPeer::startLibmodbusRtu(line.endB());
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign({QStringLiteral("Flow"), QStringLiteral("Held")});
    worker->setChannelCountSource(names.countSource());
    worker->setPortName(line.endA());
    worker->runningChannels = 2;
    start(0, channel(QStringLiteral("Flow"), PeerRegisterMap::HoldingFlow, 200));
    TestChannel held = channel(QStringLiteral("Held"), PeerRegisterMap::HoldingFlow, 3600000);
    held.slaveId = 2;
    held.timeOut = 510;
    start(1, held);
    QVERIFY(worker->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(sampleMsOf(report, QStringLiteral("Flow")).size() >= 5, 10000);
    QCOMPARE(pollOrder(report).left(12), QStringLiteral("FlowHeldFlow"));
    const std::vector<double> times = sampleMsOf(report, QStringLiteral("Flow"));
    const QString seen = QStringLiteral("%1, %2, %3, %4").arg(times[1]).arg(times[2]).arg(times[3]).arg(times[4]);
    // Made once as soon as the port is free (not twice to catch up) ...
    QVERIFY2(times[1] > 450 && times[1] < 590, qPrintable(seen));
    // ... and then on the grid again, not one interval after the late poll.
    QVERIFY2(times[2] >= 599 && times[2] < 660, qPrintable(seen));
    QVERIFY2(times[3] >= 799 && times[3] < 860, qPrintable(seen));
    QVERIFY2(times[4] >= 999 && times[4] < 1060, qPrintable(seen));
}

void TestPollSchedule::slotsDueTogetherGoInSlotOrderAfterTheLastPolled()
{
    // Slot 2 holds the port for half a second (a slave that is not there). Meanwhile B falls due at 250 ms and
    // A at 450 ms; once the port is free the walk goes on after slot 2 and wraps
    // round: A before B, though B has waited longer.
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    peer = ModbusPeer::startLibmodbusRtu(line.endB());
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("H")});
    worker->setChannelCountSource(names.countSource());
    worker->setPortName(line.endA());
    worker->runningChannels = 3;
    start(0, channel(QStringLiteral("A"), PeerRegisterMap::HoldingFlow, 450));
    start(1, channel(QStringLiteral("B"), PeerRegisterMap::HoldingFlow, 250));
    TestChannel held = channel(QStringLiteral("H"), PeerRegisterMap::HoldingFlow, 3600000);
    held.slaveId = 2;
    held.timeOut = 510;
    start(2, held);
    QVERIFY(worker->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(pollOrder(report).size() >= 5, 10000);
    QCOMPARE(pollOrder(report).left(5), QStringLiteral("ABHAB"));
}

void TestPollSchedule::newSlotIsPolledAtOnce()
{
    connectTcpWorker({QStringLiteral("Slow"), QStringLiteral("New")});
    start(0, channel(QStringLiteral("Slow"), 0, 3600000));
    QVERIFY(worker->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() == 1, 5000);

    // The worker sleeps until Slow is due in an hour; starting New wakes it.
    QTest::qWait(100);
    QElapsedTimer clock;
    clock.start();
    start(1, channel(QStringLiteral("New"), 1, 3600000));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() == 2, 5000);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(report.valueChannels(), (QStringList{QStringLiteral("Slow"), QStringLiteral("New")}));
}

void TestPollSchedule::closePortWakesASleepingWorker()
{
    connectTcpWorker({QStringLiteral("Slow")});
    start(0, channel(QStringLiteral("Slow"), 0, 3600000));
    QVERIFY(worker->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() == 1, 5000);
    QTest::qWait(100);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(worker->closePort());
    QVERIFY(worker->isParked());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(worker->busy.load(), 0);
}

void TestPollSchedule::modbusTcpAnswerIsTakenWhenComplete_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expectedMessage");
    QTest::newRow("value answer") << int(PeerRegisterMap::HoldingFlow) << QString();
    QTest::newRow("exception answer") << PeerRegisterMap::TableSize + 5
                                      << QStringLiteral("Flow : ILLEGAL DATA ADDRESS");
}

void TestPollSchedule::modbusTcpAnswerIsTakenWhenComplete()
{
    QFETCH(int, offset);
    QFETCH(QString, expectedMessage);
    // Waiting out a response time of 400 ms would allow at most three polls in
    // 1.2 s; the answer's header says when it is whole, so the worker takes it
    // then and keeps its 50 ms interval.
    connectTcpWorker({QStringLiteral("Flow")});
    TestChannel flow = channel(QStringLiteral("Flow"), offset, 50);
    flow.responseTime = 400;
    flow.timeOut = 2000;
    start(0, flow);
    QVERIFY(worker->openPort());
    QTest::qWait(1200);
    worker->closePort();

    const int answers = expectedMessage.isEmpty() ? report.valueCount() : int(report.messages().size());
    QVERIFY2(answers >= 10, qPrintable(QString::number(answers)));
    if (!expectedMessage.isEmpty())
        QCOMPARE(report.messages().first(), expectedMessage);
}

QTEST_GUILESS_MAIN(TestPollSchedule)
#include "tst_pollschedule.moc"
