// Each test peer answers real requests over each transport as PeerRegisterMap says.
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

namespace {

using namespace PeerRegisterMap;

constexpr int AnswerTimeoutMs = 3000;

QByteArray pdu(int function, int address, int word)
{
    QByteArray pdu;
    pdu.append(char(function));
    pdu.append(char(address >> 8)).append(char(address & 0xFF));
    pdu.append(char(word >> 8)).append(char(word & 0xFF));
    return pdu;
}

QByteArray registersAnswer(int function, int address, int count)
{
    QByteArray pdu;
    pdu.append(char(function)).append(char(count * 2));
    for (int i = address; i < address + count; ++i) {
        const uint16_t value = function == 3 ? holdingRegister(i) : inputRegister(i);
        pdu.append(char(value >> 8)).append(char(value & 0xFF));
    }
    return pdu;
}

QByteArray coilsAnswer(int address, int count)
{
    QByteArray pdu;
    pdu.append(char(1)).append(char((count + 7) / 8));
    for (int byte = 0; byte < (count + 7) / 8; ++byte) {
        int packed = 0;
        for (int bit = 0; bit < 8 && byte * 8 + bit < count; ++bit)
            if (coil(address + byte * 8 + bit)) packed |= 1 << bit;
        pdu.append(char(packed));
    }
    return pdu;
}

QByteArray exceptionAnswer(int function, int code)
{
    QByteArray pdu;
    return pdu.append(char(function | 0x80)).append(char(code));
}

QByteArray mbap(int transaction, int unit, const QByteArray &pdu)
{
    const int length = pdu.size() + 1;
    QByteArray adu;
    adu.append(char(transaction >> 8)).append(char(transaction & 0xFF));
    adu.append(char(0)).append(char(0));
    adu.append(char(length >> 8)).append(char(length & 0xFF));
    adu.append(char(unit));
    return adu + pdu;
}

uint16_t crc16(const QByteArray &bytes)
{
    uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

QByteArray rtuFrame(int unit, const QByteArray &pdu)
{
    QByteArray frame = char(unit) + pdu;
    const uint16_t crc = crc16(frame);
    return frame.append(char(crc & 0xFF)).append(char(crc >> 8)); // CRC low byte first
}

QByteArray asciiFrame(int unit, const QByteArray &pdu)
{
    const QByteArray body = char(unit) + pdu;
    uint8_t sum = 0;
    for (char c : body) sum += uint8_t(c);
    return ':' + (body + char(uint8_t(-sum))).toHex().toUpper() + "\r\n";
}

// Reads from a device until size bytes have arrived or the bounded wait ends.
QByteArray readAnswer(QIODevice &device, qsizetype size, int timeoutMs = AnswerTimeoutMs)
{
    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    while (answer.size() < size && !deadline.hasExpired()) {
        if (device.bytesAvailable() == 0) device.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += device.readAll();
    }
    return answer;
}

QByteArray exchange(QIODevice &device, const QByteArray &request, qsizetype answerSize)
{
    device.write(request);
    if (auto *socket = qobject_cast<QAbstractSocket *>(&device)) socket->waitForBytesWritten(AnswerTimeoutMs);
    else if (auto *port = qobject_cast<QSerialPort *>(&device)) port->waitForBytesWritten(AnswerTimeoutMs);
    return readAnswer(device, answerSize);
}

bool connectTo(QTcpSocket &socket, int port)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(AnswerTimeoutMs);
}

bool openSerial(QSerialPort &serial, const QString &device)
{
    serial.setPortName(device);
    serial.setBaudRate(19200);
    if (!serial.open(QIODevice::ReadWrite)) return false;
    serial.clear(); // a pseudo-terminal keeps what an earlier user left unread
    return true;
}

} // namespace

class tst_Peers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void libmodbusTcpAnswers_data();
    void libmodbusTcpAnswers();
    void libmodbusTcpWriteReadsBack();
    void libmodbusTcpLogsAndRestarts();
    void libmodbusTcpSilentNeverAnswers();
    void pymodbusOverTcpAnswers_data();
    void pymodbusOverTcpAnswers();
    void pymodbusLogsRequests();
    void libmodbusRtuOverPty_data();
    void libmodbusRtuOverPty();
    void pymodbusAsciiOverPty();
    void lineSlaveHoldsAnswersBack_data();
    void lineSlaveHoldsAnswersBack();

private:
    std::unique_ptr<ModbusPeer> sharedTcpPeer; // read-only requests share one peer
};

void tst_Peers::initTestCase() { sharedTcpPeer = ModbusPeer::startLibmodbusTcp(); }

void tst_Peers::libmodbusTcpAnswers_data()
{
    QTest::addColumn<QByteArray>("requestPdu");
    QTest::addColumn<QByteArray>("answerPdu");
    QTest::newRow("holding 0..9") << pdu(3, 0, 10) << registersAnswer(3, 0, 10);
    QTest::newRow("holding 10..13") << pdu(3, HoldingFlow, 4) << registersAnswer(3, HoldingFlow, 4);
    QTest::newRow("holding 98..99") << pdu(3, 98, 2) << registersAnswer(3, 98, 2);
    QTest::newRow("input 0..5") << pdu(4, 0, 6) << registersAnswer(4, 0, 6);
    QTest::newRow("coils 0..15") << pdu(1, 0, 16) << coilsAnswer(0, 16);
    QTest::newRow("coils 3..13") << pdu(1, 3, 11) << coilsAnswer(3, 11);
    for (int first = EdgeBase; first < TableSize; first += 100) {
        const int count = std::min(100, TableSize - first);
        QTest::addRow("edge values %d..%d", first, first + count - 1) << pdu(3, first, count)
                                                                      << registersAnswer(3, first, count);
    }
    QTest::newRow("holding past the table illegal") << pdu(3, TableSize, 1) << exceptionAnswer(3, 2);
    QTest::newRow("holding across the end illegal") << pdu(3, TableSize - 1, 2) << exceptionAnswer(3, 2);
    QTest::newRow("input past the table illegal") << pdu(4, TableSize, 1) << exceptionAnswer(4, 2);
}

void tst_Peers::libmodbusTcpAnswers()
{
    QFETCH(QByteArray, requestPdu);
    QFETCH(QByteArray, answerPdu);
    QVERIFY2(sharedTcpPeer->isReady(), qPrintable(sharedTcpPeer->errorText()));

    QTcpSocket socket;
    QVERIFY(connectTo(socket, sharedTcpPeer->port()));
    const QByteArray expected = mbap(0x1234, 1, answerPdu);
    QCOMPARE(exchange(socket, mbap(0x1234, 1, requestPdu), expected.size()).toHex(), expected.toHex());
}

void tst_Peers::libmodbusTcpWriteReadsBack()
{
    auto peer = ModbusPeer::startLibmodbusTcp({.slaveId = 7});
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, peer->port()));

    const QByteArray write = mbap(1, 7, pdu(6, 20, 0xBEEF));
    QCOMPARE(exchange(socket, write, write.size()).toHex(), write.toHex()); // the echo of a write
    const QByteArray readBack = mbap(2, 7, QByteArray::fromHex("0302BEEF"));
    QCOMPARE(exchange(socket, mbap(2, 7, pdu(3, 20, 1)), readBack.size()).toHex(), readBack.toHex());
}

void tst_Peers::libmodbusTcpLogsAndRestarts()
{
    auto peer = ModbusPeer::startLibmodbusTcp({.log = true});
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const int port = peer->port();
    {
        QTcpSocket socket;
        QVERIFY(connectTo(socket, port));
        exchange(socket, mbap(1, 1, pdu(3, 10, 1)), 11);
        exchange(socket, mbap(2, 1, pdu(6, 5, 77)), 12);
        exchange(socket, mbap(3, 1, pdu(4, 2, 2)), 13);
    }
    QVERIFY(peer->waitForRequests(3));
    QCOMPARE(peer->requestLog(),
             (QStringList{"fc=3 addr=10 count=1", "fc=6 addr=5 value=77", "fc=4 addr=2 count=2"}));

    peer->stop();
    QTcpSocket refused;
    QVERIFY(!connectTo(refused, port));

    QVERIFY2(peer->restart(), qPrintable(peer->errorText()));
    QCOMPARE(peer->port(), port);
    QTcpSocket socket;
    QVERIFY(connectTo(socket, port));
    // A restart brings back the original table.
    const QByteArray expected = mbap(9, 1, registersAnswer(3, 5, 1));
    QCOMPARE(exchange(socket, mbap(9, 1, pdu(3, 5, 1)), expected.size()).toHex(), expected.toHex());
    QVERIFY(peer->requestLog().size() == 1);
}

void tst_Peers::libmodbusTcpSilentNeverAnswers()
{
    auto peer = ModbusPeer::startLibmodbusTcp({.silent = true, .log = true});
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, peer->port()));
    socket.write(mbap(1, 1, pdu(3, 0, 1)));
    QVERIFY(socket.waitForBytesWritten(AnswerTimeoutMs));
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(readAnswer(socket, 1, 500), QByteArray());
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

void tst_Peers::pymodbusOverTcpAnswers_data()
{
    QTest::addColumn<int>("framer");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    const auto rtu = int(PeerFramer::Rtu);
    const auto ascii = int(PeerFramer::Ascii);
    const auto socket = int(PeerFramer::Socket);
    QTest::newRow("rtu holding 0..3") << rtu << rtuFrame(1, pdu(3, 0, 4)) << rtuFrame(1, registersAnswer(3, 0, 4));
    QTest::newRow("rtu input 2..3") << rtu << rtuFrame(1, pdu(4, 2, 2)) << rtuFrame(1, registersAnswer(4, 2, 2));
    QTest::newRow("rtu illegal") << rtu << rtuFrame(1, pdu(3, TableSize, 1)) << rtuFrame(1, exceptionAnswer(3, 2));
    QTest::newRow("ascii holding 0..1") << ascii << asciiFrame(1, pdu(3, 0, 2))
                                        << asciiFrame(1, registersAnswer(3, 0, 2));
    QTest::newRow("ascii coils 0..15") << ascii << asciiFrame(1, pdu(1, 0, 16)) << asciiFrame(1, coilsAnswer(0, 16));
    QTest::newRow("ascii illegal") << ascii << asciiFrame(1, pdu(4, TableSize, 1))
                                   << asciiFrame(1, exceptionAnswer(4, 2));
    for (int first = EdgeBase; first < TableSize; first += 100) {
        const int count = std::min(100, TableSize - first);
        QTest::addRow("socket edge values %d..%d", first, first + count - 1)
            << socket << mbap(6, 1, pdu(3, first, count)) << mbap(6, 1, registersAnswer(3, first, count));
    }
    QTest::newRow("socket holding 4..9") << socket << mbap(5, 1, pdu(3, 4, 6)) << mbap(5, 1, registersAnswer(3, 4, 6));
}

void tst_Peers::pymodbusOverTcpAnswers()
{
    QFETCH(int, framer);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    auto peer = ModbusPeer::startPymodbusTcp(PeerFramer(framer));
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, peer->port()));
    QCOMPARE(exchange(socket, request, answer.size()), answer);
}

void tst_Peers::pymodbusLogsRequests()
{
    auto peer = ModbusPeer::startPymodbusTcp(PeerFramer::Socket, {.log = true});
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, peer->port()));
    exchange(socket, mbap(1, 1, pdu(6, 30, 5)), 12);
    exchange(socket, mbap(2, 1, pdu(3, 30, 1)), 11);
    QVERIFY(peer->waitForRequests(2));
    QCOMPARE(peer->requestLog(), (QStringList{"fc=6 addr=30 value=5", "fc=3 addr=30 count=1"}));
}

void tst_Peers::libmodbusRtuOverPty_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QByteArray>("requestPdu");
    QTest::addColumn<QByteArray>("answerPdu");
    QTest::newRow("holding 0..1") << 1 << pdu(3, 0, 2) << registersAnswer(3, 0, 2);
    QTest::newRow("input 0..3") << 1 << pdu(4, 0, 4) << registersAnswer(4, 0, 4);
    QTest::newRow("coils 0..7") << 1 << pdu(1, 0, 8) << coilsAnswer(0, 8);
    QTest::newRow("illegal") << 1 << pdu(3, TableSize, 1) << exceptionAnswer(3, 2);
    QTest::newRow("other slave ignored") << 2 << pdu(3, 0, 1) << QByteArray();
}

void tst_Peers::libmodbusRtuOverPty()
{
    QFETCH(int, unit);
    QFETCH(QByteArray, requestPdu);
    QFETCH(QByteArray, answerPdu);
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    auto peer = ModbusPeer::startLibmodbusRtu(line.endB());
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    QSerialPort serial;
    QVERIFY2(openSerial(serial, line.endA()), qPrintable(serial.errorString()));
    if (answerPdu.isEmpty()) {
        serial.write(rtuFrame(unit, requestPdu));
        QVERIFY(serial.waitForBytesWritten(AnswerTimeoutMs));
        QCOMPARE(readAnswer(serial, 1, 500), QByteArray());
        return;
    }
    const QByteArray expected = rtuFrame(unit, answerPdu);
    QCOMPARE(exchange(serial, rtuFrame(unit, requestPdu), expected.size()).toHex(), expected.toHex());
}

void tst_Peers::pymodbusAsciiOverPty()
{
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    auto peer = ModbusPeer::startPymodbusSerial(PeerFramer::Ascii, line.endB(), {.slaveId = 3});
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    QSerialPort serial;
    QVERIFY2(openSerial(serial, line.endA()), qPrintable(serial.errorString()));
    const QByteArray expected = asciiFrame(3, registersAnswer(3, HoldingF32, 2));
    QCOMPARE(exchange(serial, asciiFrame(3, pdu(3, HoldingF32, 2)), expected.size()), expected);
}

void tst_Peers::lineSlaveHoldsAnswersBack_data()
{
    QTest::addColumn<QByteArray>("requestPdu");
    QTest::addColumn<QByteArray>("answerPdu");
    QTest::newRow("one register") << pdu(3, 0, 1) << registersAnswer(3, 0, 1);
    QTest::newRow("60 registers") << pdu(3, 0, 60) << registersAnswer(3, 0, 60);
    QTest::newRow("refused") << pdu(3, TableSize - 1, 2) << exceptionAnswer(3, 2);
}

// At 9600 baud a character takes 11 / 9600 s: the answer comes no sooner than
// the request's and the answer's characters and the 2 ms turnaround allow.
void tst_Peers::lineSlaveHoldsAnswersBack()
{
    QFETCH(QByteArray, requestPdu);
    QFETCH(QByteArray, answerPdu);
    constexpr int Baud = 9600;
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    auto peer = ModbusPeer::startLibmodbusRtu(line.endB(), {.log = true, .lineBaud = Baud}, Baud);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    QSerialPort serial;
    QVERIFY2(openSerial(serial, line.endA()), qPrintable(serial.errorString()));
    const QByteArray request = rtuFrame(1, requestPdu);
    const QByteArray expected = rtuFrame(1, answerPdu);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(exchange(serial, request, expected.size()).toHex(), expected.toHex());
    const qint64 tookNs = clock.nsecsElapsed();
    const qint64 wireNs = qint64(request.size() + expected.size()) * 11 * 1000000000LL / Baud + 2000000;
    QVERIFY2(tookNs >= wireNs, qPrintable(QStringLiteral("%1 ns < %2 ns").arg(tookNs).arg(wireNs)));

    QVERIFY(peer->waitForRequests(1));
    static const QRegularExpression stamps(QStringLiteral(" rx=(\\d+) tx=(\\d+)$"));
    const QRegularExpressionMatch match = stamps.match(peer->requestLog().value(0));
    QVERIFY2(match.hasMatch(), qPrintable(peer->requestLog().value(0)));
    QVERIFY(match.captured(2).toLongLong() - match.captured(1).toLongLong() >= wireNs);
}

QTEST_GUILESS_MAIN(tst_Peers)
#include "tst_peers.moc"
