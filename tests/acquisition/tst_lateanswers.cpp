// Answers that come after their request's time-out must never be taken for the
// answer to a later request, on any framing.
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The peer answers every request this late, well after the short time-out.
constexpr int PeerDelayMs = 150;

} // namespace

class TestLateAnswers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modbusTcpDropsAnswersToEarlierRequests();
    void rtuDiscardsALateAnswerBeforeTheNextRequest();

private:
    void startChannel(int slotIndex, const QString &name, int offset, uint32_t timeOut, uint32_t interval);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    std::unique_ptr<PortWorker> worker;
};

void TestLateAnswers::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    worker = std::make_unique<PortWorker>(&report);
}

void TestLateAnswers::cleanup()
{
    worker.reset();
    peer.reset();
    line.reset();
    logs.reset();
}

void TestLateAnswers::startChannel(int slotIndex, const QString &name, int offset, uint32_t timeOut, uint32_t interval)
{
    TestChannel channel;
    channel.name = name;
    channel.offset = offset;
    channel.decimalsIndex = 0;
    channel.responseTime = 1;
    channel.timeOut = timeOut;
    channel.readInterval = interval;
    channel.directory = logs->path();
    startTestChannel(*worker, slotIndex, channel);
}

// Two channels on one node; Quick gives up on its answer long before it comes,
// Patient waits. Each slot once counted its own transaction ids, so Quick's late
// answer carried the id Patient waited for and Patient logged Quick's value.
void TestLateAnswers::modbusTcpDropsAnswersToEarlierRequests()
{
    PeerOptions options;
    options.delayMs = PeerDelayMs;
    peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign({QStringLiteral("Quick"), QStringLiteral("Patient")});
    worker->setChannelCountSource(names.countSource());
    worker->setCommType(CommType::ModbusTcp);
    worker->createSocket();
    worker->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    worker->runningChannels = 2;
    startChannel(0, QStringLiteral("Quick"), PeerRegisterMap::HoldingS16, 30, 400);
    startChannel(1, QStringLiteral("Patient"), PeerRegisterMap::HoldingAllOnes, 2000, 400);
    QVERIFY(worker->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 3, 10000);
    worker->stop();
    const QStringList values = report.values();
    for (const QString &value : values)
        QCOMPARE(value, QStringLiteral("Patient=-1"));
}

// One RTU channel whose slave always answers after the time-out: each answer
// waits on the line until the next request. Taken then, every value was one
// poll late; it must be dropped, so the channel only ever times out.
void TestLateAnswers::rtuDiscardsALateAnswerBeforeTheNextRequest()
{
    line = std::make_unique<PtyPair>();
    QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    PeerOptions options;
    options.delayMs = PeerDelayMs;
    peer = ModbusPeer::startLibmodbusRtu(line->endB(), options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    names.assign({QStringLiteral("Late")});
    worker->setChannelCountSource(names.countSource());
    worker->setCommType(CommType::Serial);
    worker->setPortName(line->endA());
    worker->setBaudRate(19200);
    worker->runningChannels = 1;
    startChannel(0, QStringLiteral("Late"), PeerRegisterMap::HoldingS16, 60, 300);
    QVERIFY(worker->openPort());

    QTRY_VERIFY_WITH_TIMEOUT(report.messages().count(QStringLiteral("Late : TIMEOUT ERROR")) >= 4, 10000);
    worker->stop();
    QCOMPARE(report.values(), QStringList());
}

QTEST_GUILESS_MAIN(TestLateAnswers)
#include "tst_lateanswers.moc"
