/*
 * Runs a real port worker against real Modbus slaves and compares what combined reads deliver with
 * what single reads deliver. startPeer() builds worker and slave for a link, startChannels() sets
 * up the channels, and after openPort() the results gather in the report, the value sink and the
 * log files, while the slave logs the requests. The tests judge both sides: values and errors per
 * channel, and the requests on the line. Worker, slave and log directory are new for each run,
 * whereas report and sink are cleared and the name list is refilled.
 */
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/publish/ValueSink.h"
#include "config/datalog/DataLogNames.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// How the worker reaches the slave. startPeer() turns it into a comm type, a protocol and a
// matching slave.
enum class Link { SerialRtu, SerialAscii, AsciiOverTcp, ModbusTcp };

// The texts and values the worker hands to the value sink, per channel.
class RecordingSink final : public ValueSink {
public:
    void takeValue(const QString &, const QString &channel, const Sample &sample) override
    {
        // The lock lets a test poll samples() while the worker is still delivering.
        QMutexLocker locker(&lock);
        taken[channel].append(sample);
    }
    // Errors are dropped here, because the tests read them from the report and the error log
    // files.
    void takeError(const QString &, const QString &, double, const QString &) override {}
    QList<Sample> samples(const QString &channel) const
    {
        QMutexLocker locker(&lock);
        // Hands out a copy, and an empty list for a channel that has delivered nothing yet, so
        // polling can begin at once.
        return taken.value(channel);
    }
    void clear()
    {
        QMutexLocker locker(&lock);
        taken.clear();
    }

private:
    // Mutable because the const samples() has to lock too.
    mutable QMutex lock;
    QHash<QString, QList<Sample>> taken;
};

// Channels of every function and value type over the peer's table, with a hole
// (holding registers 10 to 19) inside the span.
QList<TestChannel> mixedChannels()
{
    using namespace PeerRegisterMap;
    // Interval and time-out are the same for all channels, so in this list only the function
    // separates one combined request from another.
    const auto channel = [](const char *name, ModbusFunction function, int offset, ValueType type, int decimals) {
        TestChannel c;
        c.name = QString::fromLatin1(name);
        c.function = function;
        c.offset = offset;
        c.ioType = type;
        c.decimalsIndex = decimals;
        c.readInterval = 250;
        c.timeOut = 600;
        return c;
    };
    const ModbusFunction holding = ModbusFunction::ReadHoldingRegisters;
    const ModbusFunction input = ModbusFunction::ReadInputRegisters;
    const ModbusFunction coils = ModbusFunction::ReadCoils;
    // One-register and two-register values stand side by side, so shares of both sizes must be
    // found in one answer. The names serve as keys for the results of both runs.
    return {channel("S16", holding, HoldingS16, ValueType::S16, 1),
            channel("U16", holding, HoldingAllOnes, ValueType::U16, 0),
            channel("F32", holding, HoldingF32, ValueType::F32, 2),
            channel("U32", holding, HoldingU32, ValueType::U32, 0),
            channel("U32Low", holding, HoldingU32Swapped, ValueType::U32LowWordFirst, 0),
            channel("S32", holding, HoldingS32, ValueType::S32, 0),
            channel("AfterHole", holding, 20, ValueType::S16, 0),
            channel("InMin", input, InputS16Min, ValueType::S16, 0),
            channel("InF32", input, InputF32, ValueType::F32, 3),
            channel("Coil2", coils, 2, ValueType::S16, 0),
            channel("Coil3", coils, 3, ValueType::U16, 0),
            channel("Coil4", coils, 4, ValueType::S16, 0)};
}

// What one channel gave in a run: its value texts, chart points, log texts and published samples.
struct ChannelRun {
    QStringList listCells;
    QStringList chartPoints;
    QStringList logTexts;
    QStringList published;

    // Two runs are equal when all four lists match entry by entry.
    bool operator==(const ChannelRun &other) const = default;
};

// Serves the failure message, where the two runs are printed one below the other.
QString describe(const ChannelRun &run)
{
    return QStringLiteral("list %1 | chart %2 | log %3 | published %4")
        .arg(run.listCells.join(QLatin1Char(',')), run.chartPoints.join(QLatin1Char(',')),
             run.logTexts.join(QLatin1Char(',')), run.published.join(QLatin1Char(',')));
}

} // namespace

// Neighbouring channels read with one request, against real slaves: every channel
// goes on exactly as if read alone, a refused combined read falls back to single
// reads, a time-out is each channel's own, and a channel started later joins its
// peers' grid.
class TestCombinedReads : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each row. valuesAsIfReadAlone() also calls them
    // itself, between its two runs.
    void init();
    void cleanup();

    void valuesAsIfReadAlone_data();
    void valuesAsIfReadAlone();
    void refusedCombinedReadFallsBackToSingleReads();
    void timeOutIsEachChannelsError();
    void laterChannelJoinsItsPeersGrid();

private:
    void startPeer(Link link, const PeerOptions &options = PeerOptions());
    void makeWorker();
    void startChannels(const QList<TestChannel> &channels);
    // Runs the channels until each delivered `rounds` values, then closes the port.
    void run(Link link, bool combine, int rounds, std::map<QString, ChannelRun> &runs);
    QStringList requestsSince(int first);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    RecordingSink sink;
    ChannelNameList names;
    // Declared last and therefore destroyed first, before the report, sink and name list it works
    // with.
    std::unique_ptr<PortWorker> thread;
};

void TestCombinedReads::init()
{
    // A new directory for each run, or the second run would meet the log files that the first one
    // wrote for the same channel names.
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    sink.clear();
}

void TestCombinedReads::cleanup()
{
    // The worker goes first because it uses the others, then the slave, which sits on one end of
    // the line, and then the line. Resetting an empty pointer does nothing, so a test without a
    // line passes through as well.
    thread.reset();
    peer.reset();
    line.reset();
    logs.reset();
}

void TestCombinedReads::makeWorker()
{
    // A new worker each time, so no combining choice or refused combined read carries over from an
    // earlier run.
    thread = std::make_unique<PortWorker>(&report);
    thread->setChannelCountSource(names.countSource());
    thread->setValueSink(&sink);
    thread->runningChannels = 1;
}

void TestCombinedReads::startPeer(Link link, const PeerOptions &givenOptions)
{
    // Copied so that logging can be switched on whatever the caller passed, since the tests check
    // the request log.
    PeerOptions options = givenOptions;
    options.log = true;
    // Must come before the switch, whose branches configure the new worker.
    makeWorker();
    switch (link) {
    case Link::SerialRtu:
    case Link::SerialAscii:
        // A pseudo-terminal pair stands in for the cable: the slave opens endB and the worker
        // endA.
        line = std::make_unique<PtyPair>();
        QVERIFY2(line->isReady(), qPrintable(line->errorText()));
        peer = link == Link::SerialRtu ? ModbusPeer::startLibmodbusRtu(line->endB(), options)
                                       : ModbusPeer::startPymodbusSerial(PeerFramer::Ascii, line->endB(), options);
        thread->setCommType(CommType::Serial);
        thread->setProtocol(link == Link::SerialRtu ? SerialProtocol::Rtu : SerialProtocol::Ascii);
        thread->setPortName(line->endA());
        thread->setBaudRate(19200);
        break;
    case Link::AsciiOverTcp:
        peer = ModbusPeer::startPymodbusTcp(PeerFramer::Ascii, options);
        thread->setCommType(CommType::SerialFramesOverTcp);
        thread->setProtocol(SerialProtocol::Ascii);
        break;
    case Link::ModbusTcp:
        peer = ModbusPeer::startLibmodbusTcp(options);
        thread->setCommType(CommType::ModbusTcp);
        thread->setProtocol(SerialProtocol::Rtu);
        break;
    }
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    // The TCP links need a socket and an address. The port number is asked from the slave, so this
    // has to wait until the slave is ready.
    if (thread->commType() != CommType::Serial) {
        thread->createSocket();
        thread->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    }
}

void TestCombinedReads::startChannels(const QList<TestChannel> &channels)
{
    QStringList channelNames;
    for (const TestChannel &channel : channels)
        channelNames << channel.name;
    // Filled before any channel starts, because the worker's channel count source is this list.
    names.assign(channelNames);
    for (int i = 0; i < channels.size(); ++i) {
        TestChannel channel = channels[i];
        channel.directory = logs->path();
        startTestChannel(*thread, i, channel);
        // The binding carries the channel's name as its title, by which run() later sorts the
        // chart points.
        thread->channelSlot(i).setChartBindings({ChartBinding{channel.name, ChannelPosition{0, i}}});
    }
}

QStringList TestCombinedReads::requestsSince(int first)
{
    // A count of requests taken earlier is the index of the first one that came after it.
    return peer->requestLog().mid(first);
}

void TestCombinedReads::run(Link link, bool combine, int rounds, std::map<QString, ChannelRun> &runs)
{
    startPeer(link);
    // A failed QVERIFY inside a helper leaves only the helper, so its caller must ask before going
    // on with a slave that did not start.
    if (QTest::currentTestFailed())
        return;
    thread->setCombining(combine);
    const QList<TestChannel> channels = mixedChannels();
    startChannels(channels);
    QVERIFY(thread->openPort());
    // True once the slowest channel has its rounds. Others may have more by then, which the cut at
    // the end evens out.
    const auto allDelivered = [&] {
        for (const TestChannel &channel : channels) {
            if (sink.samples(channel.name).size() < rounds)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(), 20000);
    // Closed before the results are read, so that no list or file grows while it is being
    // collected.
    thread->closePort();

    for (int i = 0; i < channels.size(); ++i) {
        const QString &name = channels[i].name;
        ChannelRun &channelRun = runs[name];
        for (const QString &value : report.values()) {
            // The equals sign belongs to the prefix, so U32 does not pick up the values of U32Low.
            if (value.startsWith(name + QLatin1Char('=')))
                channelRun.listCells << value.mid(name.size() + 1);
        }
        for (const RecordingReport::Point &point : report.points()) {
            if (point.title == name)
                channelRun.chartPoints << QString::number(point.y, 'g', 9) + QLatin1Char(' ') + point.text;
        }
        // The values begin after the first three lines of the data log.
        const QStringList lines = logFileLines(dataLogFilePath(logs->path(), name, 1, 1)).mid(3);
        // Field 1 is dropped and the rest joined, "a;b;c;d" to "a c;d", so that field takes no
        // part in the comparison.
        for (const QString &logLine : lines)
            channelRun.logTexts << logLine.section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ') +
                                       logLine.section(QLatin1Char(';'), 2);
        for (const Sample &sample : sink.samples(name))
            channelRun.published << QString::number(sample.value, 'g', 9) + QLatin1Char(' ') + sample.text;
        // Runs differ in length: compare the first rounds.
        channelRun.listCells = channelRun.listCells.mid(0, rounds);
        // mid() on a shorter list returns what there is. A missing round does not fail here but in
        // the caller's size checks.
        channelRun.chartPoints = channelRun.chartPoints.mid(0, rounds);
        channelRun.logTexts = channelRun.logTexts.mid(0, rounds);
        channelRun.published = channelRun.published.mid(0, rounds);
    }
}

void TestCombinedReads::valuesAsIfReadAlone_data()
{
    QTest::addColumn<Link>("link");
    QTest::newRow("serial RTU, libmodbus") << Link::SerialRtu;
    QTest::newRow("serial ASCII, pymodbus") << Link::SerialAscii;
    QTest::newRow("ASCII over TCP, pymodbus") << Link::AsciiOverTcp;
    QTest::newRow("Modbus TCP, libmodbus") << Link::ModbusTcp;
}

void TestCombinedReads::valuesAsIfReadAlone()
{
    QFETCH(Link, link);
    constexpr int Rounds = 3;

    std::map<QString, ChannelRun> alone;
    // The single reads come first and are the reference for the combined run.
    run(link, false, Rounds, alone);
    if (QTest::currentTestFailed())
        return;
    // Copied now, because cleanup() destroys the slave together with its log.
    const QStringList singleRequests = peer->requestLog();
    // QtTest does this between rows but not inside one, so the second run needs it by hand to
    // start with empty results and a new worker.
    cleanup();
    init();
    std::map<QString, ChannelRun> combined;
    run(link, true, Rounds, combined);
    if (QTest::currentTestFailed())
        return;
    const QStringList combinedRequests = peer->requestLog();

    QCOMPARE(combined.size(), alone.size());
    for (const auto &[name, channelRun] : alone) {
        // Without the size checks two runs that both delivered too little would compare as equal.
        QCOMPARE(channelRun.listCells.size(), Rounds);
        QCOMPARE(channelRun.logTexts.size(), Rounds);
        QVERIFY2(combined.at(name) == channelRun,
                 qPrintable(name + QStringLiteral("\n alone:    ") + describe(channelRun) +
                            QStringLiteral("\n combined: ") + describe(combined.at(name))));
    }
    // Pins one value to a fixed text, so that two runs that are wrong in the same way cannot pass.
    QCOMPARE(alone.at(QStringLiteral("S16")).listCells.first(), QStringLiteral("23") + systemDecimalPoint() + "5");

    // Alone, one request per channel; combined, one per slave and function.
    QVERIFY(singleRequests.contains(QStringLiteral("fc=3 addr=20 count=1")));
    // The single read of AfterHole must be gone, otherwise the register would be read twice.
    QVERIFY(!combinedRequests.contains(QStringLiteral("fc=3 addr=20 count=1")));
    // Offsets 0 to 20 are 21 registers: the request reads across the hole at 10 to 19 instead of
    // splitting there.
    QVERIFY2(combinedRequests.contains(QStringLiteral("fc=3 addr=0 count=21")), qPrintable(combinedRequests.join('\n')));
    QVERIFY(combinedRequests.contains(QStringLiteral("fc=4 addr=0 count=4")));
    // Coils 2, 3 and 4, so the count is in coils and the read starts at the first one wanted, not
    // at 0.
    QVERIFY(combinedRequests.contains(QStringLiteral("fc=1 addr=2 count=3")));
}

void TestCombinedReads::refusedCombinedReadFallsBackToSingleReads()
{
    using PeerRegisterMap::TableSize;
    startPeer(Link::ModbusTcp);
    if (QTest::currentTestFailed())
        return;
    thread->setCombining(true);
    QList<TestChannel> channels;
    for (int i = 0; i < 4; ++i) {
        TestChannel channel;
        channel.name = QStringLiteral("R%1").arg(TableSize - 3 + i);
        // The four offsets run from TableSize - 3 to TableSize. Three of them are valid, but one
        // bad register makes the slave refuse the whole combined read.
        channel.offset = TableSize - 3 + i; // the last one is past the table: refused
        channel.decimalsIndex = 0;
        channel.readInterval = 200;
        channels << channel;
    }
    startChannels(channels);
    QVERIFY(thread->openPort());
    const QString refused = channels.last().name;
    // Waits on the last readable channel, since the refused one will not deliver a sample. Three
    // rounds give the worker time to repeat the combined read if it were going to.
    QTRY_VERIFY_WITH_TIMEOUT(sink.samples(channels[2].name).size() >= 3, 10000);
    thread->closePort();

    const QString combinedRead = QStringLiteral("fc=3 addr=%1 count=4").arg(TableSize - 3);
    QStringList requests = peer->requestLog();
    // Exactly one try: after the refusal the worker must stay with single reads for as long as the
    // port is open.
    QCOMPARE(requests.count(combinedRead), 1);
    QCOMPARE(requests.first(), combinedRead);
    QStringList singleReads;
    for (const TestChannel &channel : channels)
        singleReads << QStringLiteral("fc=3 addr=%1 count=1").arg(channel.offset);
    // The four single reads follow the refusal directly and in channel order, so no channel loses
    // its first round.
    QCOMPARE(requests.mid(1, 4), singleReads);
    // The others' values came with the first round; the refused one is its own error.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(sink.samples(channels[i].name).first().value,
                 double(int16_t(PeerRegisterMap::holdingRegister(channels[i].offset))));
    // The error belongs to one channel alone: it has no sample but a message and a log line, while
    // the error log of channel 0 stays empty.
    QVERIFY(sink.samples(refused).isEmpty());
    QVERIFY(report.messages().contains(refused + QStringLiteral(" : ILLEGAL DATA ADDRESS")));
    const QStringList errors = logFileLines(errorLogFilePath(thread->channelSlot(3)));
    QVERIFY(!errors.isEmpty());
    QVERIFY(errors.first().endsWith(QLatin1Char(' ') + refused + QStringLiteral(" : ILLEGAL DATA ADDRESS")));
    QVERIFY(logFileLines(errorLogFilePath(thread->channelSlot(0))).isEmpty());

    // Opened again, the port tries once more.
    const int before = int(requests.size());
    QVERIFY(thread->openPort());
    // Five more requests are one combined read and the four single reads after its refusal.
    QVERIFY(peer->waitForRequests(before + 5));
    thread->closePort();
    QCOMPARE(requestsSince(before).first(), combinedRead);
}

void TestCombinedReads::timeOutIsEachChannelsError()
{
    PeerOptions options;
    // The slave still logs requests but sends no answer, so each read ends in a time-out.
    options.silent = true;
    startPeer(Link::SerialRtu, options);
    if (QTest::currentTestFailed())
        return;
    thread->setCombining(true);
    QList<TestChannel> channels;
    for (int i = 0; i < 3; ++i) {
        TestChannel channel;
        channel.name = QStringLiteral("T%1").arg(i);
        channel.offset = 10 + i;
        channel.readInterval = 300;
        // Shorter than the interval, so a round has timed out before the next one is due.
        channel.timeOut = 100;
        channels << channel;
    }
    startChannels(channels);
    QVERIFY(thread->openPort());
    // The second request shows that the worker is done with the first, time-out included. It must
    // again ask for all three registers, since a time-out, unlike a refusal, does not lead to
    // single reads.
    QVERIFY(peer->waitForRequests(2));
    thread->closePort();

    // Each round is one request, and each channel tells and logs its own time-out.
    for (const QString &request : peer->requestLog())
        QCOMPARE(request, QStringLiteral("fc=3 addr=10 count=3"));
    for (int i = 0; i < 3; ++i) {
        const QString message = QStringLiteral("T%1 : TIMEOUT ERROR").arg(i);
        QVERIFY2(report.messages().contains(message), qPrintable(report.messages().join('\n')));
        const QStringList errors = logFileLines(errorLogFilePath(thread->channelSlot(i)));
        QVERIFY(!errors.isEmpty());
        QVERIFY(errors.first().endsWith(QLatin1Char(' ') + message));
    }
    // Three messages for one unanswered request, and no value made up for any channel.
    QCOMPARE(report.valueCount(), 0);
}

void TestCombinedReads::laterChannelJoinsItsPeersGrid()
{
    startPeer(Link::ModbusTcp);
    if (QTest::currentTestFailed())
        return;
    thread->setCombining(true);
    QList<TestChannel> channels;
    for (int i = 0; i < 3; ++i) {
        TestChannel channel;
        channel.name = QStringLiteral("G%1").arg(i);
        channel.offset = 20 + i;
        channel.readInterval = 400;
        channels << channel;
    }
    // Channels 0 and 1 alone at first, so the early rounds ask for registers 20 and 21.
    startChannels(channels.mid(0, 2));
    QVERIFY(thread->openPort());
    QVERIFY(peer->waitForRequests(2));

    // Started between two rounds: read at once, then with the others.
    const int before = int(peer->requestLog().size());
    // The list grows to three names before the third channel starts, as in startChannels().
    names.assign({QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")});
    TestChannel later = channels[2];
    later.directory = logs->path();
    startTestChannel(*thread, 2, later);
    // Three more requests: the newcomer's own first read and two rounds after it.
    QVERIFY(peer->waitForRequests(before + 3));
    thread->closePort();

    const QStringList after = requestsSince(before);
    // Register 22 alone first. From then on each request must cover 20 to 22, so one with count=2
    // or a further single read would mean that the newcomer kept a rhythm of its own.
    QCOMPARE(after.first(), QStringLiteral("fc=3 addr=22 count=1"));
    for (const QString &request : after.mid(1))
        QCOMPARE(request, QStringLiteral("fc=3 addr=20 count=3"));
}

// Creates a QCoreApplication, so the tests have an event loop but need no display.
QTEST_GUILESS_MAIN(TestCombinedReads)
#include "tst_combinedreads.moc"
