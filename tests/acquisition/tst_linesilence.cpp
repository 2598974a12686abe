#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Requests = 8;

struct Stamps {
    qint64 receivedNs = 0;
    qint64 answeredNs = 0; // 0: not answered
};

// The slave's stamps of each request, oldest first.
QList<Stamps> stampsOf(const QStringList &requestLog)
{
    static const QRegularExpression pattern(QStringLiteral(" rx=(\\d+)(?: tx=(\\d+))?$"));
    QList<Stamps> stamps;
    for (const QString &line : requestLog) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            stamps.append({match.captured(1).toLongLong(), match.captured(2).toLongLong()});
    }
    return stamps;
}

} // namespace

// The request counter of every poll that timed out, read on the worker's thread
// right after the poll.
class TimedOutPolls final : public EngineReport {
public:
    explicit TimedOutPolls(const PortWorker &worker) : worker(worker) {}

    void showChannelValue(const QString &, const QString &) override {}
    void showCommMessage(const QString &text) override
    {
        if (!text.endsWith(QStringLiteral("TIMEOUT ERROR")))
            return;
        QMutexLocker lock(&mutex);
        counters.append(worker.channelSlot(0).lastPollCounter);
    }
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}

    QList<int64_t> taken()
    {
        QMutexLocker lock(&mutex);
        return counters;
    }

private:
    const PortWorker &worker;
    QMutex mutex;
    QList<int64_t> counters;
};

// A serial line keeps 3.5 characters of silence between frames (10 bits a
// character here: start bit, 8 data bits, one stop bit): the worker sends its
// next request no sooner after the last answer, or after a time-out. The worker
// polls back to back (read interval 0). The bounds are lower bounds only: load
// can make the gaps longer, never shorter.
class TestLineSilence : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void silenceAfterAnAnswer_data();
    void silenceAfterAnAnswer();
    void silenceAfterATimeOut_data();
    void silenceAfterATimeOut();

private:
    // Starts the slave and a worker at `baud` that polls one channel back to back,
    // reporting to `recording`, or to `timedOut` when the slave is silent.
    void startLine(int baud, const PeerOptions &options);

    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    std::unique_ptr<QTemporaryDir> logs;
    ChannelNameList names;
    std::unique_ptr<PortWorker> worker;
    RecordingReport recording;
    std::unique_ptr<TimedOutPolls> timedOut;
    TestChannel channel;
};

void TestLineSilence::init()
{
    line = std::make_unique<PtyPair>();
    QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    logs = std::make_unique<QTemporaryDir>();
    names.assign({QStringLiteral("Flow")});
    channel = TestChannel{};
    channel.offset = PeerRegisterMap::HoldingFlow;
    channel.readInterval = 0;
    channel.responseTime = 1;
    channel.timeOut = 60;
    channel.directory = logs->path();
}

void TestLineSilence::cleanup()
{
    worker.reset();
    timedOut.reset();
    recording.clear();
    peer.reset();
    line.reset();
}

void TestLineSilence::startLine(int baud, const PeerOptions &options)
{
    peer = ModbusPeer::startLibmodbusRtu(line->endB(), options, baud);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    worker = std::make_unique<PortWorker>(&recording);
    if (options.silent) {
        timedOut = std::make_unique<TimedOutPolls>(*worker);
        worker->setReport(timedOut.get());
    }
    worker->setChannelCountSource(names.countSource());
    worker->setPortName(line->endA());
    worker->setBaudRate(uint32_t(baud));
    worker->setByteSize(8);
    worker->setStopBits(0);
    worker->runningChannels = 1;
    startTestChannel(*worker, 0, channel);
    QVERIFY(worker->openPort());
}

void TestLineSilence::silenceAfterAnAnswer_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("silenceNs");
    QTest::newRow("9600 baud") << 9600 << qint64(3'645'000);
    QTest::newRow("1200 baud") << 1200 << qint64(29'166'000);
}

// Measured by the slave at the far end, which stamps when each request arrived and
// when it began to hand its answer back (the worker has the answer's last byte no
// sooner).
void TestLineSilence::silenceAfterAnAnswer()
{
    QFETCH(int, baud);
    QFETCH(qint64, silenceNs);
    channel.timeOut = 1000; // longer than the slave takes at 1200 baud
    startLine(baud, {.log = true, .lineBaud = baud});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(peer->waitForRequests(Requests + 1, 20000));
    QVERIFY(worker->closePort());

    const QList<Stamps> stamps = stampsOf(peer->requestLog());
    QVERIFY(stamps.size() > Requests);
    for (qsizetype i = 1; i < stamps.size(); ++i) {
        const qint64 gapNs = stamps[i].receivedNs - stamps[i - 1].answeredNs;
        QVERIFY2(gapNs >= silenceNs,
                 qPrintable(QStringLiteral("request %1 came %2 us after the answer").arg(i).arg(gapNs / 1000)));
    }
    QVERIFY(recording.valueCount() >= Requests);
}

void TestLineSilence::silenceAfterATimeOut_data()
{
    silenceAfterAnAnswer_data();
}

// A slave that never answers: each wait ends at the time-out less 10 ms after the
// request, and the next request keeps the silence after that.
void TestLineSilence::silenceAfterATimeOut()
{
    QFETCH(int, baud);
    QFETCH(qint64, silenceNs);
    PeerOptions options;
    options.silent = true;
    startLine(baud, options);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(timedOut->taken().size() > Requests, 20000);
    QVERIFY(worker->closePort());

    const QList<int64_t> requests = timedOut->taken();
    const int64_t waitUs = int64_t(channel.timeOut - 10) * 1000;
    for (qsizetype i = 1; i < requests.size(); ++i) {
        const int64_t gapUs = requests[i] - requests[i - 1] - waitUs;
        QVERIFY2(gapUs * 1000 >= silenceNs,
                 qPrintable(QStringLiteral("request %1 came %2 us after the time-out").arg(i).arg(gapUs)));
    }
}

QTEST_GUILESS_MAIN(TestLineSilence)
#include "tst_linesilence.moc"
