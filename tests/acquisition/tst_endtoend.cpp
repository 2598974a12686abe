#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

enum class TransportKind { SerialRtu, SerialAscii, RtuOverTcp, AsciiOverTcp, ModbusTcp };

} // namespace

Q_DECLARE_METATYPE(TransportKind)

// One channel polled through each transport against an independent slave:
// value text, data log, error log, and recovery from a restarted node.
class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valueReachesListAndDataLog_data();
    void valueReachesListAndDataLog();
    void exceptionAnswerReachesErrorLog_data();
    void exceptionAnswerReachesErrorLog();
    void restartedNodeIsPolledAgain_data();
    void restartedNodeIsPolledAgain();
    void answerIsTakenWhenComplete_data();
    void answerIsTakenWhenComplete();

private:
    static void addTransportRows(bool tcpOnly);
    // Starts the slave for the transport and points the worker at it.
    void startPeer(TransportKind kind);
    // Starts the slave and polls the channel from slot 0, logging to the temporary folder.
    void startPolling(TransportKind kind, TestChannel channel);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    std::unique_ptr<PortWorker> thread;
};

void TestEndToEnd::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    names.assign({QStringLiteral("Flow")});
    thread = std::make_unique<PortWorker>(&report);
    thread->setChannelCountSource(names.countSource());
    thread->runningChannels = 1;
}

void TestEndToEnd::cleanup()
{
    thread.reset();
    peer.reset();
    line.reset();
    logs.reset();
}

void TestEndToEnd::addTransportRows(bool tcpOnly)
{
    QTest::addColumn<TransportKind>("kind");
    if (!tcpOnly) {
        QTest::newRow("serial RTU, libmodbus") << TransportKind::SerialRtu;
        QTest::newRow("serial ASCII, pymodbus") << TransportKind::SerialAscii;
    }
    QTest::newRow("RTU over TCP, pymodbus") << TransportKind::RtuOverTcp;
    QTest::newRow("ASCII over TCP, pymodbus") << TransportKind::AsciiOverTcp;
    QTest::newRow("Modbus TCP, libmodbus") << TransportKind::ModbusTcp;
}

void TestEndToEnd::startPeer(TransportKind kind)
{
    switch (kind) {
    case TransportKind::SerialRtu:
    case TransportKind::SerialAscii:
        line = std::make_unique<PtyPair>();
        QVERIFY2(line->isReady(), qPrintable(line->errorText()));
        peer = kind == TransportKind::SerialRtu
                   ? ModbusPeer::startLibmodbusRtu(line->endB())
                   : ModbusPeer::startPymodbusSerial(PeerFramer::Ascii, line->endB());
        thread->setCommType(CommType::Serial);
        thread->setProtocol(kind == TransportKind::SerialRtu ? SerialProtocol::Rtu : SerialProtocol::Ascii);
        thread->setPortName(line->endA());
        thread->setBaudRate(19200);
        break;
    case TransportKind::RtuOverTcp:
    case TransportKind::AsciiOverTcp:
        peer = ModbusPeer::startPymodbusTcp(kind == TransportKind::RtuOverTcp ? PeerFramer::Rtu
                                                                                : PeerFramer::Ascii);
        thread->setCommType(CommType::SerialFramesOverTcp);
        thread->setProtocol(kind == TransportKind::RtuOverTcp ? SerialProtocol::Rtu : SerialProtocol::Ascii);
        break;
    case TransportKind::ModbusTcp:
        peer = ModbusPeer::startLibmodbusTcp();
        thread->setCommType(CommType::ModbusTcp);
        thread->setProtocol(SerialProtocol::Rtu);
        break;
    }
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    if (thread->commType() != CommType::Serial) {
        thread->createSocket();
        thread->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    }
}

void TestEndToEnd::startPolling(TransportKind kind, TestChannel channel)
{
    startPeer(kind);
    if (QTest::currentTestFailed())
        return;
    channel.directory = logs->path();
    startTestChannel(*thread, 0, channel);
    QVERIFY(thread->openPort());
}

void TestEndToEnd::valueReachesListAndDataLog_data()
{
    addTransportRows(false);
}

void TestEndToEnd::valueReachesListAndDataLog()
{
    QFETCH(TransportKind, kind);
    TestChannel channel;
    channel.offset = PeerRegisterMap::HoldingFlow;
    startPolling(kind, channel);
    if (QTest::currentTestFailed())
        return;

    const QString text = QStringLiteral("23") + systemDecimalPoint() + QStringLiteral("5");
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 3, 10000);
    QCOMPARE(report.values().first(), QStringLiteral("Flow=") + text);
    QCOMPARE(thread->errorCount.load() <= 0, true);
    QVERIFY(report.messages().filter(QStringLiteral("ERROR")).isEmpty());

    // Pending lines go to disk with the next value once flushNow is set.
    thread->channelSlot(0).flushNow = true;
    const QString path = dataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(logFileLines(path).size() >= 3 + 3, 10000);
    QVERIFY(thread->closePort());

    const QStringList lines = logFileLines(path);
    QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("Flow"), QStringLiteral("Flow title"), QStringLiteral("1")}));
    const QRegularExpression dataLine(QStringLiteral("^(\\d+);(\\d{5}\\W\\d{10});(.*)$"));
    const double started = thread->channelSlot(0).startTime;
    for (int i = 3; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = dataLine.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        // A new worker numbers its first line 0.
        QCOMPARE(match.captured(1).toInt(), i - 3);
        QString time = match.captured(2);
        const double sampleTime = time.replace(systemDecimalPoint(), QStringLiteral(".")).toDouble();
        QVERIFY(sampleTime >= started - 1e-9 && sampleTime < started + 60.0 / 86400);
        QCOMPARE(match.captured(3), text);
    }
}

void TestEndToEnd::exceptionAnswerReachesErrorLog_data()
{
    addTransportRows(false);
}

void TestEndToEnd::exceptionAnswerReachesErrorLog()
{
    QFETCH(TransportKind, kind);
    TestChannel channel;
    channel.offset = PeerRegisterMap::TableSize + 50;
    startPolling(kind, channel);
    if (QTest::currentTestFailed())
        return;

    const QString message = QStringLiteral("Flow : ILLEGAL DATA ADDRESS");
    QTRY_VERIFY_WITH_TIMEOUT(report.messages().contains(message), 10000);
    const QString errorLog = errorLogFilePath(thread->channelSlot(0));
    QTRY_VERIFY_WITH_TIMEOUT(!logFileLines(errorLog).isEmpty(), 5000);
    QVERIFY(thread->closePort());

    QCOMPARE(report.valueCount(), 0);
    QVERIFY(thread->errorCount.load() > 0);
    const QStringList lines = logFileLines(errorLog);
    for (const QString &entry : lines)
        QVERIFY2(entry.endsWith(QLatin1Char(' ') + message), qPrintable(entry));
    QVERIFY(!QFile::exists(dataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1)));
}

void TestEndToEnd::restartedNodeIsPolledAgain_data()
{
    addTransportRows(true);
}

void TestEndToEnd::restartedNodeIsPolledAgain()
{
    QFETCH(TransportKind, kind);
    TestChannel channel;
    channel.offset = PeerRegisterMap::HoldingFlow;
    channel.readInterval = 200;
    startPolling(kind, channel);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 10000);

    peer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(thread->portOpen.load() == 0, 10000);
    QVERIFY(peer->restart());
    report.clear();
    // One pause of five seconds, then the connection is back without any action.
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 2, 20000);
    QVERIFY(thread->isPortOpen());
}

void TestEndToEnd::answerIsTakenWhenComplete_data()
{
    QTest::addColumn<TransportKind>("kind");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("outcome"); // the value shown, or the message
    const QString value = QStringLiteral("Flow=23") + systemDecimalPoint() + QStringLiteral("5");
    const QString refused = QStringLiteral("Flow : ILLEGAL DATA ADDRESS");
    const std::pair<const char *, TransportKind> kinds[] = {
        {"serial RTU, libmodbus", TransportKind::SerialRtu},   {"serial ASCII, pymodbus", TransportKind::SerialAscii},
        {"RTU over TCP, pymodbus", TransportKind::RtuOverTcp}, {"ASCII over TCP, pymodbus", TransportKind::AsciiOverTcp},
        {"Modbus TCP, libmodbus", TransportKind::ModbusTcp},
    };
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s: value", name) << kind << PeerRegisterMap::HoldingFlow << value;
        QTest::addRow("%s: exception", name) << kind << PeerRegisterMap::TableSize + 50 << refused;
    }
}

// The response time no longer delays an answer: with the longest response time
// (999 ms), read back to back, three answers are in before two response times
// have passed; a poll that waited for it would take three.
void TestEndToEnd::answerIsTakenWhenComplete()
{
    QFETCH(TransportKind, kind);
    QFETCH(int, offset);
    QFETCH(QString, outcome);
    TestChannel channel;
    channel.offset = offset;
    channel.readInterval = 0;
    channel.responseTime = 999;
    channel.timeOut = 2999;
    startPeer(kind);
    if (QTest::currentTestFailed())
        return;
    channel.directory = logs->path();
    startTestChannel(*thread, 0, channel);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(thread->openPort());
    const auto outcomes = [&] { return (report.values() + report.messages()).count(outcome); };
    QTRY_VERIFY_WITH_TIMEOUT(outcomes() >= 3, 15000);
    const qint64 tookMs = clock.elapsed();
    QVERIFY(thread->closePort());
    QVERIFY2(tookMs < 2 * 999, qPrintable(QStringLiteral("three answers took %1 ms").arg(tookMs)));
    QVERIFY(report.messages().filter(QStringLiteral("TIMEOUT")).isEmpty());
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
