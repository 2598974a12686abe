// The counters of a port against real slaves: every request on the wire counted
// once, good answers, exceptions and time-outs apart, per slave, with response
// times and, on a serial line, the line's busy share; a reset forgets them.
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/statistics/StatisticsFigures.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class Peer { SerialRtu, SerialAscii, ModbusTcp };

constexpr uint8_t AnsweringSlave = 1;
constexpr uint8_t MissingSlave = 9; // nobody answers it
// Lies past the end of the peer's register table, so the slave refuses the read with an exception
// instead of a value.
constexpr int UnmappedRegister = PeerRegisterMap::TableSize + 50;

// Gives null while the slave has no counters in the snapshot. The pointer leads into the
// snapshot's own list, so the snapshot must outlive it.
const PortStatistics::SlaveCounters *slaveIn(const PortStatistics::Snapshot &shot, uint8_t slaveId)
{
    for (const PortStatistics::SlaveCounters &slave : shot.slaves) {
        if (slave.slaveId == slaveId)
            return &slave;
    }
    return nullptr;
}

int requestsFor(const QStringList &log, int address)
{
    // The space at the end closes the number: without it, a search for address 1 would also count
    // the lines for 10 or 105.
    const QString wanted = QStringLiteral("fc=3 addr=%1 ").arg(address);
    int count = 0;
    for (const QString &line : log)
        count += line.startsWith(wanted) ? 1 : 0;
    return count;
}

} // namespace

// Makes the enum usable as a QTest data column and in QFETCH. The macro belongs at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Peer)

class TestPortStatistics : public QObject {
    Q_OBJECT

private slots:
    void countsEveryOutcomePerSlave_data();
    void countsEveryOutcomePerSlave();
    void combinedReadCountsOnce();

private:
    // Starts the slave and points the worker at it, but leaves the port closed. A failed check in
    // here returns from this method only, so the caller has to ask currentTestFailed() before
    // going on.
    void startPeer(Peer kind, PortWorker &worker);

    // Declared before the peer, so that when the members are destroyed, in reverse order, the peer
    // goes before the line it is attached to.
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
};

void TestPortStatistics::startPeer(Peer kind, PortWorker &worker)
{
    PeerOptions options;
    options.log = true;
    options.slaveId = AnsweringSlave;
    if (kind == Peer::ModbusTcp) {
        peer = ModbusPeer::startPymodbusTcp(PeerFramer::Socket, options);
        QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
        worker.setCommType(CommType::ModbusTcp);
        worker.createSocket();
        worker.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
        return;
    }
    // The pair has to exist first: the slave gets end B as its device and the worker opens end A.
    line = std::make_unique<PtyPair>();
    QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    // pymodbus, since a libmodbus RTU slave takes the frame after a request to
    // another slave for that slave's answer and ignores it.
    peer = ModbusPeer::startPymodbusSerial(kind == Peer::SerialRtu ? PeerFramer::Rtu : PeerFramer::Ascii,
                                           line->endB(), options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    worker.setCommType(CommType::Serial);
    worker.setProtocol(kind == Peer::SerialRtu ? SerialProtocol::Rtu : SerialProtocol::Ascii);
    worker.setPortName(line->endA());
    worker.setBaudRate(19200);
}

void TestPortStatistics::countsEveryOutcomePerSlave_data()
{
    QTest::addColumn<Peer>("kind");
    QTest::newRow("serial RTU, pymodbus") << Peer::SerialRtu;
    QTest::newRow("serial ASCII, pymodbus") << Peer::SerialAscii;
    QTest::newRow("Modbus TCP, pymodbus") << Peer::ModbusTcp;
}

void TestPortStatistics::countsEveryOutcomePerSlave()
{
    QFETCH(Peer, kind);
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    RecordingReport report;
    ChannelNameList names;
    names.assign({QStringLiteral("Flow"), QStringLiteral("Unmapped"), QStringLiteral("Nobody")});
    auto worker = std::make_unique<PortWorker>(&report);
    worker->setChannelCountSource(names.countSource());
    worker->runningChannels = 3;
    startPeer(kind, *worker);
    if (QTest::currentTestFailed())
        return;

    // The slave id is left at TestChannel's default, which has to equal AnsweringSlave for the
    // counts below to be found.
    TestChannel good;
    good.offset = PeerRegisterMap::HoldingFlow;
    good.readInterval = 40;
    good.directory = logs.path();
    // Both copies keep the interval and log folder of the good channel; they differ only in what
    // makes them fail, the register here and the slave id below.
    TestChannel refused = good;
    refused.name = QStringLiteral("Unmapped");
    refused.offset = UnmappedRegister;
    TestChannel unanswered = good;
    unanswered.name = QStringLiteral("Nobody");
    unanswered.slaveId = MissingSlave;
    // Each poll of the missing slave holds the port for this long, so a short time-out leaves room
    // for the other two channels.
    unanswered.timeOut = 150;
    startTestChannel(*worker, 0, good);
    startTestChannel(*worker, 1, refused);
    startTestChannel(*worker, 2, unanswered);
    QVERIFY(worker->openPort());

    PortStatistics &statistics = worker->statistics();
    const bool counted = QTest::qWaitFor(
        [&] {
            const PortStatistics::Snapshot shot = statistics.snapshot(MonotonicClock::counter());
            // Either pointer can be null in the first rounds, before that slave has any counters,
            // hence the checks ahead of the counts.
            const auto *answering = slaveIn(shot, AnsweringSlave);
            const auto *missing = slaveIn(shot, MissingSlave);
            return answering && missing && answering->counters.answers >= 5 && answering->counters.exceptions >= 5 &&
                   missing->counters.timeOuts >= 3;
        },
        15000);
    // Prints each slave's counters and the first ten messages before failing, since the bare
    // failure would not tell which outcome was lacking.
    if (!counted) {
        for (const auto &slave : statistics.snapshot(MonotonicClock::counter()).slaves)
            qWarning() << slave.slaveId << slave.counters.requests << slave.counters.answers << slave.counters.exceptions
                       << slave.counters.timeOuts << slave.counters.invalidAnswers << slave.counters.checksumErrors;
        qWarning() << report.messages().mid(0, 10);
        QFAIL("the slaves' outcomes were not all counted");
    }
    // Parked between two polls: every request sent has had its outcome.
    QVERIFY(worker->closePort());
    const PortStatistics::Snapshot shot = statistics.snapshot(MonotonicClock::counter());
    QCOMPARE(shot.slaves.size(), 2);

    // No null check is needed: the wait above ended only once both slaves were in the statistics.
    const ExchangeCounters &answering = slaveIn(shot, AnsweringSlave)->counters;
    QCOMPARE(answering.timeOuts, uint64_t(0));
    QCOMPARE(answering.checksumErrors, uint64_t(0));
    QCOMPARE(answering.invalidAnswers, uint64_t(0));
    // Each request ends in exactly one outcome, and an exception is a timed response too. With 6
    // answers and 5 exceptions, for example, both the requests and the response times must number
    // 11.
    QCOMPARE(answering.requests, answering.answers + answering.exceptions);
    QCOMPARE(answering.responseTimes.count(), answering.requests);
    // The slave saw exactly the requests counted, good and refused alike.
    QVERIFY(peer->waitForRequests(int(answering.requests)));
    QTest::qWait(200); // nothing more is on its way
    const QStringList served = peer->requestLog();
    // The two channels read different registers, so the address in the slave's log tells the good
    // requests from the refused ones.
    QCOMPARE(uint64_t(requestsFor(served, PeerRegisterMap::HoldingFlow)), answering.answers);
    QCOMPARE(uint64_t(requestsFor(served, UnmappedRegister)), answering.exceptions);

    const ExchangeCounters &missing = slaveIn(shot, MissingSlave)->counters;
    QCOMPARE(missing.requests, missing.timeOuts);
    QCOMPARE(missing.answers + missing.exceptions + missing.checksumErrors + missing.invalidAnswers, uint64_t(0));
    // A time-out adds no response time; waiting 150 ms in vain must not show up as a slow answer.
    // That is why the median for this slave is empty further down.
    QCOMPARE(missing.responseTimes.count(), uint64_t(0));

    const PortFigures figures = portFigures(QStringLiteral("port"), shot, nullptr);
    QCOMPARE(figures.total.requests, answering.requests + missing.requests);
    QVERIFY(figures.total.requestsPerSecond > 0);
    // The figures are expected to list the answering slave first and the missing one second.
    const ExchangeFigures &slaveOne = figures.slaves.at(0).figures;
    QVERIFY(*slaveOne.medianMs > 0 && *slaveOne.medianMs <= *slaveOne.p99Ms && *slaveOne.p99Ms <= *slaveOne.maxMs);
    // An answer that took longer than the time-out would have been counted as a time-out, so the
    // longest response has to lie below it.
    QVERIFY(*slaveOne.maxMs < good.timeOut);
    QVERIFY(!figures.slaves.at(1).figures.medianMs);
    // The busy share exists only on a serial line; over Modbus TCP the figure stays empty and must
    // not be read.
    QCOMPARE(figures.serialLine, kind != Peer::ModbusTcp);
    if (figures.serialLine)
        QVERIFY(*figures.total.lineBusyPercent > 0 && *figures.total.lineBusyPercent < 100);
    else
        QVERIFY(!figures.total.lineBusyPercent);

    statistics.reset(MonotonicClock::counter());
    const PortStatistics::Snapshot cleared = statistics.snapshot(MonotonicClock::counter());
    QVERIFY(cleared.slaves.isEmpty());
    // The number of resets survives the reset and goes up by one, so two snapshots can be told to
    // lie on different sides of it.
    QCOMPARE(cleared.resets, shot.resets + 1);
    // The worker goes first, while its peer and line still exist, then the peer, and last the line
    // under it.
    worker.reset();
    peer.reset();
    line.reset();
}

void TestPortStatistics::combinedReadCountsOnce()
{
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    PeerOptions options;
    options.log = true;
    peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    RecordingReport report;
    ChannelNameList names;
    names.assign({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto worker = std::make_unique<PortWorker>(&report);
    worker->setChannelCountSource(names.countSource());
    worker->setCommType(CommType::ModbusTcp);
    worker->createSocket();
    worker->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    worker->setCombining(true);
    worker->runningChannels = 3;
    for (int index = 0; index < 3; ++index) {
        TestChannel channel;
        channel.name = names.at(index);
        // Registers 20, 21 and 22 are neighbours and share one interval, so a single request can
        // cover all three channels.
        channel.offset = 20 + index;
        channel.readInterval = 100;
        channel.directory = logs.path();
        startTestChannel(*worker, index, channel);
    }
    QVERIFY(worker->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 30, 10000);
    QVERIFY(worker->closePort());

    const PortStatistics::Snapshot shot = worker->statistics().snapshot(MonotonicClock::counter());
    QCOMPARE(shot.slaves.size(), 1);
    QCOMPARE(shot.slaves.at(0).slaveId, uint8_t(1));
    // At 30 values the check below allows at most 14 requests. Full combining needs about 10,
    // which leaves room for some uncombined reads, while one request per channel would make 30 and
    // fail.
    const ExchangeCounters total = shot.total();
    // Three values from most requests: one count per request on the wire, not per channel.
    QVERIFY2(total.requests * 2 < uint64_t(report.valueCount()),
             qPrintable(QStringLiteral("%1 requests for %2 values").arg(total.requests).arg(report.valueCount())));
    QCOMPARE(total.answers, total.requests);
    QVERIFY(peer->waitForRequests(int(total.requests)));
    // Gives a surplus request time to reach the log; compared at once, the sizes could match
    // before it arrived.
    QTest::qWait(200);
    QCOMPARE(uint64_t(peer->requestLog().size()), total.requests);
    worker.reset();
    peer.reset();
}

QTEST_GUILESS_MAIN(TestPortStatistics)
#include "tst_portstatistics.moc"
