#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/PortWorker.h"
#include "config/datalog/DataLogFormat.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Reads one 8-byte RTU request at the far end (bounded wait); what the far end
// took in meanwhile (while the test waited for something else) counts too.
QByteArray readRequest(QIODevice &far)
{
    QByteArray request = far.readAll();
    QDeadlineTimer deadline(5000);
    while (request.size() < 8 && !deadline.hasExpired()) {
        if (far.waitForReadyRead(100))
            request += far.readAll();
    }
    return request;
}

QByteArray withCrc(QByteArray frame)
{
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

void sendAnswer(QIODevice &far, const QByteArray &bytes)
{
    far.write(bytes);
    while (far.bytesToWrite() > 0 && far.waitForBytesWritten(1000)) {
    }
}

} // namespace

// The worker against a far end that the test plays by hand.
class TestSeriThreadFarEnd : public QObject {
    Q_OBJECT

private slots:
    void floodIsCutAtTheBufferAndTheRestDropped();
    void shortAnswerIsTakenAtTheTimeOut();
};

void TestSeriThreadFarEnd::floodIsCutAtTheBufferAndTheRestDropped()
{
    // RTU frames over TCP: loopback delivers the whole flood at once.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTemporaryDir logs;
    RecordingReport report;
    PortWorker thread(&report);
    thread.setCommType(CommType::SerialFramesOverTcp);
    thread.createSocket();
    thread.setSocketAddress(QStringLiteral("127.0.0.1"), server.serverPort());
    thread.runningChannels = 1;
    TestChannel channel;
    channel.readInterval = 300;
    channel.responseTime = 150;
    channel.directory = logs.path();
    startTestChannel(thread, 0, channel);

    // The worker connects while the test waits to accept.
    std::atomic<bool> opened{false};
    std::thread opener([&] { opened = thread.openPort(); });
    QVERIFY(server.waitForNewConnection(5000));
    opener.join();
    QVERIFY(opened);
    std::unique_ptr<QTcpSocket> far(server.nextPendingConnection());

    const QByteArray request = readRequest(*far);
    QCOMPARE(request.toHex(), withCrc(QByteArray::fromHex("0103000a0001")).toHex());
    sendAnswer(*far, QByteArray(5000, char(0x55)));
    QTRY_VERIFY_WITH_TIMEOUT(report.messages().contains(QStringLiteral("Flow : TIMEOUT ERROR")), 5000);

    // Nothing of the flood may be left in front of the next answer.
    QCOMPARE(readRequest(*far).size(), 8);
    sendAnswer(*far, withCrc(QByteArray::fromHex("010302000f")));
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() == 1, 5000);
    QCOMPARE(report.values().first(), QStringLiteral("Flow=1") + systemDecimalPoint() + QStringLiteral("5"));
    QVERIFY(thread.closePort());
}

void TestSeriThreadFarEnd::shortAnswerIsTakenAtTheTimeOut()
{
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    QSerialPort far;
    far.setPortName(line.endB());
    QVERIFY(far.open(QIODevice::ReadWrite));
    QTemporaryDir logs;
    RecordingReport report;
    PortWorker thread(&report);
    thread.setPortName(line.endA());
    thread.runningChannels = 1;
    TestChannel channel;
    channel.readInterval = 10000;
    channel.responseTime = 10;
    channel.timeOut = 400;
    channel.directory = logs.path();
    startTestChannel(thread, 0, channel);
    QVERIFY(thread.openPort());

    QCOMPARE(readRequest(far).size(), 8);
    // Short: the worker keeps waiting for the rest until the time-out, then
    // takes the four bytes, which make no answer.
    const QByteArray answer = withCrc(QByteArray::fromHex("010302000f"));
    sendAnswer(far, answer.left(4));
    QTest::qWait(100);
    QVERIFY(report.messages().isEmpty());
    QCOMPARE(thread.busy.load(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(report.messages().contains(QStringLiteral("Flow : TIMEOUT ERROR")), 5000);
    QCOMPARE(report.valueCount(), 0);
    QVERIFY(thread.closePort());
}

QTEST_GUILESS_MAIN(TestSeriThreadFarEnd)
#include "tst_portworkerfarend.moc"
