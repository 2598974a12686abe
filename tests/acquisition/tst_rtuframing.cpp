#include "ModbusCheck.h"
#include "PeerRegisterMap.h"
#include "RtuFraming.h"
#include "TestPeers.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace {

// Collects what a parser reports.
struct TReportRecorder {
    std::atomic<int> errorCount{0};
    QStringList messages;
    TParseContext ctx{&errorCount, [this](const QString &text) { messages << text; }};
};

void FillSlot(TChannelSlot &slot, int function, int ioType, int offset = 0)
{
    slot.ChannelName = QStringLiteral("Flow");
    slot.SlaveId = 1;
    slot.Function = uint8_t(function);
    slot.IOType = uint8_t(ioType);
    slot.Offset = offset;
    slot.Quantity = ioType <= 1 ? 1 : 2;
    if (function == 1)
        slot.ResponseLength = 6;
    else if (function == 6)
        slot.ResponseLength = 8;
    else
        slot.ResponseLength = 2 * slot.Quantity + 5;
    slot.RequestCheck = MakeRequestCheck(slot, 0);
}

QByteArray WithCrc(const QByteArray &hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray BadCrc(const QByteArray &hex)
{
    QByteArray frame = WithCrc(hex);
    frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

// Sends one request to a peer and reads until `expected` bytes or two seconds have passed.
QByteArray Exchange(int port, const QByteArray &request, int expected)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(1000);
    QByteArray answer;
    const QDeadlineTimer deadline(2000);
    while (answer.size() < expected && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    return answer;
}

} // namespace

class TestRtuFraming : public QObject {
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void goodAnswer_data();
    void goodAnswer();
    void statusPanelRule_data();
    void statusPanelRule();
    void exceptionAnswer_data();
    void exceptionAnswer();
    void checksumError_data();
    void checksumError();
    void answerWithoutValueForSlot_data();
    void answerWithoutValueForSlot();
    void unusableLength_data();
    void unusableLength();
    void writeDone_data();
    void writeDone();
    void anyLengthStaysInsideFrame();
    void realPeerOverTcp_data();
    void realPeerOverTcp();

private:
    std::unique_ptr<TModbusPeer> peer; // started by the first test that needs it
};

void TestRtuFraming::request_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("read one register") << 1 << 3 << 0 << 1 << QByteArray::fromHex("010300000001840A");
    QTest::newRow("slave 17, three registers") << 17 << 3 << 0x6B << 3 << QByteArray::fromHex("1103006B00037687");
    QTest::newRow("read two input registers") << 1 << 4 << 0x1234 << 2 << WithCrc("010412340002");
    QTest::newRow("write 100") << 1 << 6 << 0 << 100 << WithCrc("010600000064");
    QTest::newRow("write -1") << 1 << 6 << 0 << -1 << WithCrc("01060000FFFF");
}

void TestRtuFraming::request()
{
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, quantity);
    QFETCH(QByteArray, expected);
    TChannelSlot slot;
    slot.SlaveId = uint8_t(slave);
    slot.Function = uint8_t(function);
    slot.Offset = offset;
    slot.Quantity = quantity;
    slot.RequestCheck = MakeRequestCheck(slot, 0);
    QCOMPARE(BuildRtuRequest(slot).toHex(' '), expected.toHex(' '));
}

void TestRtuFraming::goodAnswer_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<uint>("raw");
    QTest::newRow("S16") << 3 << 0 << 0 << WithCrc("010302FFFE") << false << 0xFFFEu;
    QTest::newRow("U16 input register") << 4 << 1 << 0 << WithCrc("01040200EB") << false << 0x00EBu;
    QTest::newRow("S16 behind echo") << 3 << 0 << 0 << WithCrc("010302FFFE") << true << 0xFFFEu;
    QTest::newRow("L32") << 3 << 2 << 0 << WithCrc("010304" "12345678") << false << 0x12345678u;
    QTest::newRow("UL32") << 3 << 3 << 0 << WithCrc("010304" "12345678") << false << 0x12345678u;
    QTest::newRow("F32") << 3 << 4 << 0 << WithCrc("010304" "41200000") << false << 0x41200000u;
    QTest::newRow("RUL32") << 3 << 5 << 0 << WithCrc("010304" "12345678") << false << 0x56781234u;
    QTest::newRow("RL32") << 3 << 6 << 0 << WithCrc("010304" "12345678") << false << 0x56781234u;
    QTest::newRow("RL32 behind echo") << 3 << 6 << 0 << WithCrc("010304" "12345678") << true << 0x56781234u;
    QTest::newRow("coil on") << 1 << 0 << 0 << WithCrc("01010101") << false << 1u;
    QTest::newRow("coil behind echo") << 1 << 0 << 0 << WithCrc("01010101") << true << 1u;
    QTest::newRow("coils in two bytes, offset 8") << 1 << 0 << 8 << WithCrc("010102ABCD") << false << 0xABu;
    QTest::newRow("coils in two bytes, offset 0") << 1 << 0 << 0 << WithCrc("010102ABCD") << false << 0u;
}

void TestRtuFraming::goodAnswer()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(uint, raw);
    TChannelSlot slot;
    FillSlot(slot, function, ioType, offset);
    QByteArray rx = withEcho ? BuildRtuRequest(slot) + answer : answer;
    TReportRecorder report;

    const ParseResult result = ParseRtuResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, 0);
    QCOMPARE(result.Raw, uint32_t(raw));
    QCOMPARE(result.Type, uint8_t(ioType));
    QCOMPARE(report.errorCount.load(), -1);
    QVERIFY(report.messages.isEmpty());
}

void TestRtuFraming::statusPanelRule_data()
{
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<bool>("panelCleared");
    QTest::newRow("after errors") << 3 << 2 << false;
    QTest::newRow("first good answer") << 0 << -1 << false;
    QTest::newRow("second good answer") << -1 << 0 << true;
    QTest::newRow("far below zero") << -7 << 0 << true;
}

void TestRtuFraming::statusPanelRule()
{
    QFETCH(int, countBefore);
    QFETCH(int, countAfter);
    QFETCH(bool, panelCleared);
    TChannelSlot slot;
    FillSlot(slot, 3, 0);
    QByteArray rx = WithCrc("010302FFFE");
    TReportRecorder report;
    report.errorCount = countBefore;

    QCOMPARE(ParseRtuResponse(slot, rx, report.ctx).Status, 0);

    QCOMPARE(report.errorCount.load(), countAfter);
    QCOMPARE(report.messages, panelCleared ? QStringList{QString()} : QStringList{});
}

void TestRtuFraming::exceptionAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("illegal function") << WithCrc("018301") << false << 2 << "Flow : ILLEGAL FUNCTION";
    QTest::newRow("illegal data address") << WithCrc("018302") << false << 2 << "Flow : ILLEGAL DATA ADDRESS";
    QTest::newRow("illegal data value") << WithCrc("018303") << false << 2 << "Flow : ILLEGAL DATA VALUE";
    QTest::newRow("acknowledge") << WithCrc("018305") << false << 2 << "Flow : ACKNOWLEDGE";
    QTest::newRow("slave device busy") << WithCrc("018306") << false << 2 << "Flow : SLAVE DEVICE BUSY";
    QTest::newRow("memory parity error") << WithCrc("018308") << false << 2 << "Flow : MEMORY PARITY ERROR";
    QTest::newRow("code outside the table") << WithCrc("018304") << false << 2 << QString();
    QTest::newRow("other function, acknowledge") << WithCrc("018405") << false << 3 << "Flow : ACKNOWLEDGE";
    QTest::newRow("other function, code 4") << WithCrc("018404") << false << 3 << "Flow : ERROR CODE 4";
    QTest::newRow("other function, code 200") << WithCrc("0184C8") << false << 3 << "Flow : ERROR CODE 200";
    QTest::newRow("bad checksum") << BadCrc("018302") << false << 4 << "Flow : CHECKSUM ERROR";
    QTest::newRow("behind echo") << WithCrc("018302") << true << 2 << "Flow : ILLEGAL DATA ADDRESS";
}

void TestRtuFraming::exceptionAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(int, status);
    QFETCH(QString, message);
    TChannelSlot slot;
    FillSlot(slot, 3, 0);
    QByteArray rx = withEcho ? BuildRtuRequest(slot) + answer : answer;
    TReportRecorder report;

    const ParseResult result = ParseRtuResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, status);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, message.isNull() ? QStringList{} : QStringList{message});
}

void TestRtuFraming::checksumError_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("coil answer") << 1 << 0 << BadCrc("01010101");
    QTest::newRow("one register") << 3 << 0 << BadCrc("010302FFFE");
    QTest::newRow("write echo") << 6 << 7 << BadCrc("010600000064");
    QTest::newRow("two registers") << 3 << 4 << BadCrc("01030441200000");
    QTest::newRow("one register, data spoilt") << 3 << 0 << WithCrc("010302FFFE").replace(3, 1, "\x7F");
}

void TestRtuFraming::checksumError()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    TChannelSlot slot;
    FillSlot(slot, function, ioType);
    TReportRecorder report;

    const ParseResult result = ParseRtuResponse(slot, answer, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(result.Raw, 0u);
    QVERIFY(!slot.WriteDone);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{"Flow : CHECKSUM ERROR"});
}

void TestRtuFraming::answerWithoutValueForSlot_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("one register for L32") << 3 << 2 << WithCrc("010302FFFE");
    QTest::newRow("one register for F32") << 3 << 4 << WithCrc("010302FFFE");
    QTest::newRow("two registers for S16") << 3 << 0 << WithCrc("01030412345678");
    QTest::newRow("two registers for U16") << 4 << 1 << WithCrc("01040412345678");
    QTest::newRow("write echo on a read slot") << 3 << 0 << WithCrc("010600000064");
    QTest::newRow("coil byte on a register slot") << 3 << 0 << WithCrc("01030101");
    QTest::newRow("register on the write slot") << 6 << 7 << WithCrc("010302FFFE");
}

void TestRtuFraming::answerWithoutValueForSlot()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    TChannelSlot slot;
    FillSlot(slot, function, ioType);
    TReportRecorder report;

    const ParseResult result = ParseRtuResponse(slot, answer, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(result.Raw, 0u);
    QVERIFY(!slot.WriteDone);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{"Flow : INVALID RESPONSE"});
}

void TestRtuFraming::unusableLength_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QStringList>("messages");
    const QStringList timeout{"Flow : TIMEOUT ERROR"};
    QTest::newRow("nothing") << "Flow" << QByteArray() << timeout;
    QTest::newRow("four bytes") << "Flow" << QByteArray::fromHex("01030200") << timeout;
    QTest::newRow("ten bytes") << "Flow" << WithCrc("0103050102030405").left(10) << timeout;
    QTest::newRow("answer with trailing noise") << "Flow" << WithCrc("010302FFFE") + QByteArray(3, '\0') << timeout;
    QTest::newRow("full buffer") << "Flow" << QByteArray(4100, '\xFF') << timeout;
    QTest::newRow("write slot stays silent") << "WRITE" << QByteArray() << QStringList{};
}

void TestRtuFraming::unusableLength()
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, rx);
    QFETCH(QStringList, messages);
    TChannelSlot slot;
    FillSlot(slot, 3, 0);
    slot.ChannelName = channel;
    TReportRecorder report;
    report.errorCount = 2;

    const ParseResult result = ParseRtuResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(report.errorCount.load(), 2);
    QCOMPARE(report.messages, messages);
}

void TestRtuFraming::writeDone_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("done");
    QTest::newRow("echo of the write") << WithCrc("010600000064") << false << 0 << true;
    QTest::newRow("adapter echo and answer") << WithCrc("010600000064") << true << 0 << true;
    QTest::newRow("exception") << WithCrc("018602") << false << 2 << false;
    QTest::newRow("no answer") << QByteArray() << false << 1 << false;
    QTest::newRow("bad checksum") << BadCrc("010600000064") << false << 1 << false;
}

void TestRtuFraming::writeDone()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(int, status);
    QFETCH(bool, done);
    TChannelSlot slot;
    FillSlot(slot, 6, 7);
    slot.ChannelName = QStringLiteral("WRITE");
    slot.Quantity = 100;
    slot.RequestCheck = MakeRequestCheck(slot, 0);
    slot.WriteDone = true; // left over from an earlier write
    QByteArray rx = withEcho ? BuildRtuRequest(slot) + answer : answer;
    TReportRecorder report;

    QCOMPARE(ParseRtuResponse(slot, rx, report.ctx).Status, status);
    QCOMPARE(slot.WriteDone.load(), done);
}

void TestRtuFraming::anyLengthStaysInsideFrame()
{
    // Every length with every byte pattern on every kind of slot: the parser
    // must only judge, never read past what arrived.
    const int kinds[][2] = {{1, 0}, {3, 0}, {3, 1}, {3, 4}, {4, 6}, {6, 7}};
    for (const auto &kind : kinds) {
        for (int length = 0; length <= 40; ++length) {
            for (const char fill : {'\x00', '\x83', '\xFF'}) {
                TChannelSlot slot;
                FillSlot(slot, kind[0], kind[1]);
                QByteArray rx(length, fill);
                TReportRecorder report;
                const ParseResult result = ParseRtuResponse(slot, rx, report.ctx);
                QVERIFY(result.Status >= 0 && result.Status <= 4);
                if (result.Status != 0)
                    QCOMPARE(result.Raw, 0u);
            }
        }
    }
}

void TestRtuFraming::realPeerOverTcp_data()
{
    using namespace PeerRegisterMap;
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("raw");
    QTest::newRow("S16 holding register") << 3 << 0 << kHoldingS16 << 0 << uint(kHoldingS16Value);
    QTest::newRow("F32 holding registers") << 3 << 4 << kHoldingF32 << 0 << kHoldingF32Bits;
    QTest::newRow("RUL32 holding registers") << 3 << 5 << kHoldingU32Swapped << 0 << kHoldingU32Value;
    QTest::newRow("S16 input register") << 4 << 0 << kInputS16Min << 0 << uint(kInputS16MinValue);
    QTest::newRow("coil") << 1 << 0 << 2 << 0 << uint(Coil(2));
    QTest::newRow("address outside the table") << 3 << 0 << kTableSize << 2 << 0u;
}

void TestRtuFraming::realPeerOverTcp()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(int, status);
    QFETCH(uint, raw);
    if (!peer)
        peer = TModbusPeer::startPymodbusTcp(TPeerFramer::Rtu);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    TChannelSlot slot;
    FillSlot(slot, function, ioType, offset);
    QByteArray rx = Exchange(peer->port(), BuildRtuRequest(slot), status == 0 ? slot.ResponseLength : 5);
    TReportRecorder report;

    const ParseResult result = ParseRtuResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, status);
    QCOMPARE(result.Raw, uint32_t(raw));
}

QTEST_GUILESS_MAIN(TestRtuFraming)
#include "tst_rtuframing.moc"
