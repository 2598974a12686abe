#include "DataLog.h"
#include "ErrorLog.h"
#include "LogFileLines.h"
#include "PeerRegisterMap.h"
#include "TChannelNameList.h"
#include "TRecordingReport.h"
#include "TSeriThread.h"
#include "TestChannel.h"
#include "TestPeers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

enum class TTransportKind { SerialRtu, SerialAscii, RtuOverTcp, AsciiOverTcp, ModbusTcp };

} // namespace

Q_DECLARE_METATYPE(TTransportKind)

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

private:
    static void addTransportRows(bool tcpOnly);
    // Starts the slave for the transport and points the worker at it.
    void startPeer(TTransportKind kind);
    // Starts the slave and polls the channel from slot 0, logging to the temporary folder.
    void startPolling(TTransportKind kind, TTestChannel channel);

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<TPtyPair> line;
    std::unique_ptr<TModbusPeer> peer;
    TRecordingReport report;
    TChannelNameList names;
    std::unique_ptr<TSeriThread> thread;
};

void TestEndToEnd::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    names.assign({QStringLiteral("Flow")});
    thread = std::make_unique<TSeriThread>(&report);
    thread->SetChannelCountSource(names.countSource());
    thread->RunningChannels = 1;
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
    QTest::addColumn<TTransportKind>("kind");
    if (!tcpOnly) {
        QTest::newRow("serial RTU, libmodbus") << TTransportKind::SerialRtu;
        QTest::newRow("serial ASCII, pymodbus") << TTransportKind::SerialAscii;
    }
    QTest::newRow("RTU over TCP, pymodbus") << TTransportKind::RtuOverTcp;
    QTest::newRow("ASCII over TCP, pymodbus") << TTransportKind::AsciiOverTcp;
    QTest::newRow("Modbus TCP, libmodbus") << TTransportKind::ModbusTcp;
}

void TestEndToEnd::startPeer(TTransportKind kind)
{
    switch (kind) {
    case TTransportKind::SerialRtu:
    case TTransportKind::SerialAscii:
        line = std::make_unique<TPtyPair>();
        QVERIFY2(line->isReady(), qPrintable(line->errorText()));
        peer = kind == TTransportKind::SerialRtu
                   ? TModbusPeer::startLibmodbusRtu(line->endB())
                   : TModbusPeer::startPymodbusSerial(TPeerFramer::Ascii, line->endB());
        thread->CommType = 0;
        thread->Protocol = kind == TTransportKind::SerialRtu ? 0 : 1;
        thread->SetPortName(line->endA());
        thread->SetBaudRate(19200);
        break;
    case TTransportKind::RtuOverTcp:
    case TTransportKind::AsciiOverTcp:
        peer = TModbusPeer::startPymodbusTcp(kind == TTransportKind::RtuOverTcp ? TPeerFramer::Rtu
                                                                                : TPeerFramer::Ascii);
        thread->CommType = 1;
        thread->Protocol = kind == TTransportKind::RtuOverTcp ? 0 : 1;
        break;
    case TTransportKind::ModbusTcp:
        peer = TModbusPeer::startLibmodbusTcp();
        thread->CommType = 2;
        thread->Protocol = 0;
        break;
    }
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    if (thread->CommType.load() != 0) {
        thread->CreateSocket();
        thread->SetSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    }
}

void TestEndToEnd::startPolling(TTransportKind kind, TTestChannel channel)
{
    startPeer(kind);
    if (QTest::currentTestFailed())
        return;
    channel.Directory = logs->path();
    StartTestChannel(*thread, 0, channel);
    QVERIFY(thread->OpenPort());
}

void TestEndToEnd::valueReachesListAndDataLog_data()
{
    addTransportRows(false);
}

void TestEndToEnd::valueReachesListAndDataLog()
{
    QFETCH(TTransportKind, kind);
    TTestChannel channel;
    channel.Offset = PeerRegisterMap::kHoldingFlow;
    startPolling(kind, channel);
    if (QTest::currentTestFailed())
        return;

    const QString text = QStringLiteral("23") + SystemDecimalPoint() + QStringLiteral("5");
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 3, 10000);
    QCOMPARE(report.values().first(), QStringLiteral("Flow=") + text);
    QCOMPARE(thread->ErrorCount.load() <= 0, true);
    QVERIFY(report.messages().filter(QStringLiteral("ERROR")).isEmpty());

    // Pending lines go to disk with the next value once FlushNow is set.
    thread->Slots[0].FlushNow = true;
    const QString path = DataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(LogFileLines(path).size() >= 3 + 3, 10000);
    QVERIFY(thread->ClosePort());

    const QStringList lines = LogFileLines(path);
    QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("Flow"), QStringLiteral("Flow title"), QStringLiteral("1")}));
    const QRegularExpression dataLine(QStringLiteral("^(\\d+);(\\d{5}\\W\\d{10});(.*)$"));
    const double started = thread->Slots[0].StartTime;
    for (int i = 3; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = dataLine.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        // A new worker numbers its first line 0.
        QCOMPARE(match.captured(1).toInt(), i - 3);
        QString time = match.captured(2);
        const double sampleTime = time.replace(SystemDecimalPoint(), QStringLiteral(".")).toDouble();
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
    QFETCH(TTransportKind, kind);
    TTestChannel channel;
    channel.Offset = PeerRegisterMap::kTableSize + 50;
    startPolling(kind, channel);
    if (QTest::currentTestFailed())
        return;

    const QString message = QStringLiteral("Flow : ILLEGAL DATA ADDRESS");
    QTRY_VERIFY_WITH_TIMEOUT(report.messages().contains(message), 10000);
    const QString errorLog = ErrorLogFilePath(thread->Slots[0]);
    QTRY_VERIFY_WITH_TIMEOUT(!LogFileLines(errorLog).isEmpty(), 5000);
    QVERIFY(thread->ClosePort());

    QCOMPARE(report.valueCount(), 0);
    QVERIFY(thread->ErrorCount.load() > 0);
    const QStringList lines = LogFileLines(errorLog);
    for (const QString &entry : lines)
        QVERIFY2(entry.endsWith(QLatin1Char(' ') + message), qPrintable(entry));
    QVERIFY(!QFile::exists(DataLogFilePath(logs->path(), QStringLiteral("Flow"), 1, 1)));
}

void TestEndToEnd::restartedNodeIsPolledAgain_data()
{
    addTransportRows(true);
}

void TestEndToEnd::restartedNodeIsPolledAgain()
{
    QFETCH(TTransportKind, kind);
    TTestChannel channel;
    channel.Offset = PeerRegisterMap::kHoldingFlow;
    channel.ReadInterval = 200;
    startPolling(kind, channel);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 1, 10000);

    peer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(thread->PortOpen.load() == 0, 10000);
    QVERIFY(peer->restart());
    report.clear();
    // One pause of five seconds, then the connection is back without any action.
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 2, 20000);
    QVERIFY(thread->IsPortOpen());
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
