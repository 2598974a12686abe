#include "AsciiFraming.h"
#include "ModbusCheck.h"
#include "PeerRegisterMap.h"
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
        slot.ResponseLength = 13;
    else if (function == 6)
        slot.ResponseLength = 17;
    else
        slot.ResponseLength = 4 * slot.Quantity + 11;
    slot.RequestCheck = MakeRequestCheck(slot, 1);
}

// ":" + the bytes as upper-case hex + their LRC + CR LF.
QByteArray Framed(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    const uint8_t lrc = Lrc(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    return ':' + bytes.toHex().toUpper() + QByteArray(1, char(lrc)).toHex().toUpper() + "\r\n";
}

QByteArray BadLrc(const QByteArray &hex)
{
    QByteArray frame = Framed(hex);
    const qsizetype pos = frame.size() - 3;
    frame[pos] = frame[pos] == '0' ? '1' : '0';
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

class TestAsciiFraming : public QObject {
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void goodAnswer_data();
    void goodAnswer();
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

void TestAsciiFraming::request_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("read one register") << 1 << 3 << 0 << 1 << QByteArray(":010300000001FB\r\n");
    QTest::newRow("slave 17, three registers") << 17 << 3 << 0x6B << 3 << QByteArray(":1103006B00037E\r\n");
    QTest::newRow("write 100") << 1 << 6 << 0 << 100 << QByteArray(":01060000006495\r\n");
    QTest::newRow("write -1") << 1 << 6 << 0 << -1 << QByteArray(":01060000FFFFFB\r\n");
}

void TestAsciiFraming::request()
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
    slot.RequestCheck = MakeRequestCheck(slot, 1);
    QCOMPARE(BuildAsciiRequest(slot), expected);
}

void TestAsciiFraming::goodAnswer_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<uint>("raw");
    QTest::newRow("S16") << 3 << 0 << Framed("010302FFFE") << false << 0xFFFEu;
    QTest::newRow("S16 behind echo") << 3 << 0 << Framed("010302FFFE") << true << 0xFFFEu;
    QTest::newRow("LRC 00") << 3 << 1 << Framed("010302FFFB") << false << 0xFFFBu;
    QTest::newRow("L32") << 3 << 2 << Framed("01030412345678") << false << 0x12345678u;
    QTest::newRow("UL32") << 4 << 3 << Framed("01040412345678") << false << 0x12345678u;
    QTest::newRow("F32") << 3 << 4 << Framed("01030441200000") << false << 0x41200000u;
    QTest::newRow("RUL32") << 3 << 5 << Framed("01030412345678") << false << 0x56781234u;
    QTest::newRow("RL32 behind echo") << 3 << 6 << Framed("01030412345678") << true << 0x56781234u;
    QTest::newRow("coil on") << 1 << 0 << Framed("01010101") << false << 1u;
    QTest::newRow("coil behind echo") << 1 << 0 << Framed("01010101") << true << 1u;
}

void TestAsciiFraming::goodAnswer()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(uint, raw);
    TChannelSlot slot;
    FillSlot(slot, function, ioType);
    QByteArray rx = withEcho ? BuildAsciiRequest(slot) + answer : answer;
    TReportRecorder report;

    const ParseResult result = ParseAsciiResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, 0);
    QCOMPARE(result.Raw, uint32_t(raw));
    QCOMPARE(result.Type, uint8_t(ioType));
    QCOMPARE(report.errorCount.load(), -1);
    QVERIFY(report.messages.isEmpty());
}

void TestAsciiFraming::exceptionAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("illegal function") << Framed("018301") << false << 2 << "Flow : ILLEGAL FUNCTION";
    QTest::newRow("illegal data address") << Framed("018302") << false << 2 << "Flow : ILLEGAL DATA ADDRESS";
    QTest::newRow("illegal data value") << Framed("018303") << false << 2 << "Flow : ILLEGAL DATA VALUE";
    QTest::newRow("acknowledge") << Framed("018305") << false << 2 << "Flow : ACKNOWLEDGE";
    QTest::newRow("slave device busy") << Framed("018306") << false << 2 << "Flow : SLAVE DEVICE BUSY";
    QTest::newRow("memory parity error") << Framed("018308") << false << 2 << "Flow : MEMORY PARITY ERROR";
    QTest::newRow("code outside the table") << Framed("018304") << false << 2 << QString();
    QTest::newRow("other function, acknowledge") << Framed("018405") << false << 3 << "Flow : ACKNOWLEDGE";
    QTest::newRow("other function, code 2") << Framed("018402") << false << 3 << "Flow : ERROR CODE 2";
    QTest::newRow("other function, code 171") << Framed("0184AB") << false << 3 << "Flow : ERROR CODE 171";
    QTest::newRow("bad LRC") << BadLrc("018302") << false << 4 << "Flow : CHECKSUM ERROR";
    QTest::newRow("behind echo") << Framed("018302") << true << 2 << "Flow : ILLEGAL DATA ADDRESS";
}

void TestAsciiFraming::exceptionAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(int, status);
    QFETCH(QString, message);
    TChannelSlot slot;
    FillSlot(slot, 3, 0);
    QByteArray rx = withEcho ? BuildAsciiRequest(slot) + answer : answer;
    TReportRecorder report;

    const ParseResult result = ParseAsciiResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, status);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, message.isNull() ? QStringList{} : QStringList{message});
}

void TestAsciiFraming::checksumError_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("coil answer") << 1 << 0 << BadLrc("01010101");
    QTest::newRow("one register") << 3 << 0 << BadLrc("010302FFFE");
    QTest::newRow("write echo") << 6 << 7 << BadLrc("010600000064");
    QTest::newRow("two registers") << 3 << 4 << BadLrc("01030441200000");
    // Lower-case digits are not hex digits here: their character codes spoil the check.
    QTest::newRow("lower-case digits") << 3 << 0 << Framed("010302FFFE").replace("FFFE", "fffe");
}

void TestAsciiFraming::checksumError()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    TChannelSlot slot;
    FillSlot(slot, function, ioType);
    TReportRecorder report;

    const ParseResult result = ParseAsciiResponse(slot, answer, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(result.Raw, 0u);
    QVERIFY(!slot.WriteDone);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{"Flow : CHECKSUM ERROR"});
}

void TestAsciiFraming::answerWithoutValueForSlot_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("one register for L32") << 3 << 2 << Framed("010302FFFE");
    QTest::newRow("one register for RUL32") << 3 << 5 << Framed("010302FFFE");
    QTest::newRow("two registers for S16") << 3 << 0 << Framed("01030412345678");
    QTest::newRow("write echo on a read slot") << 3 << 1 << Framed("010600000064");
    QTest::newRow("coil byte on a register slot") << 3 << 0 << Framed("01030101");
}

void TestAsciiFraming::answerWithoutValueForSlot()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    TChannelSlot slot;
    FillSlot(slot, function, ioType);
    TReportRecorder report;

    const ParseResult result = ParseAsciiResponse(slot, answer, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(result.Raw, 0u);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{"Flow : INVALID RESPONSE"});
}

void TestAsciiFraming::unusableLength_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("rx");
    QTest::newRow("nothing") << "Flow" << QByteArray();
    QTest::newRow("ten characters") << "Flow" << Framed("018302").left(10);
    QTest::newRow("answer and a stray character") << "Flow" << Framed("010302FFFE") + "\n";
    QTest::newRow("full buffer") << "Flow" << QByteArray(4100, 'F');
    // Unlike the RTU framing, the write slot is told of the missing answer too.
    QTest::newRow("write slot") << "WRITE" << QByteArray();
}

void TestAsciiFraming::unusableLength()
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, rx);
    TChannelSlot slot;
    FillSlot(slot, 3, 0);
    slot.ChannelName = channel;
    TReportRecorder report;
    report.errorCount = 2;

    const ParseResult result = ParseAsciiResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(report.errorCount.load(), 2);
    QCOMPARE(report.messages, QStringList{channel + " : TIMEOUT ERROR"});
}

void TestAsciiFraming::writeDone_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<bool>("doneBefore");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("done");
    QTest::newRow("echo of the write") << Framed("010600000064") << false << false << 0 << true;
    QTest::newRow("adapter echo and answer") << Framed("010600000064") << true << false << 0 << true;
    QTest::newRow("exception") << Framed("018602") << false << false << 2 << false;
    QTest::newRow("bad LRC") << BadLrc("010600000064") << false << false << 1 << false;
    // This framing leaves an earlier confirmation standing.
    QTest::newRow("no answer after a confirmation") << QByteArray() << false << true << 1 << true;
}

void TestAsciiFraming::writeDone()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(bool, doneBefore);
    QFETCH(int, status);
    QFETCH(bool, done);
    TChannelSlot slot;
    FillSlot(slot, 6, 7);
    slot.ChannelName = QStringLiteral("WRITE");
    slot.Quantity = 100;
    slot.RequestCheck = MakeRequestCheck(slot, 1);
    slot.WriteDone = doneBefore;
    QByteArray rx = withEcho ? BuildAsciiRequest(slot) + answer : answer;
    TReportRecorder report;

    QCOMPARE(ParseAsciiResponse(slot, rx, report.ctx).Status, status);
    QCOMPARE(slot.WriteDone.load(), done);
}

void TestAsciiFraming::anyLengthStaysInsideFrame()
{
    // Every length with every character pattern on every kind of slot: the
    // parser must only judge, never read past what arrived.
    const int kinds[][2] = {{1, 0}, {3, 0}, {3, 1}, {3, 4}, {4, 6}, {6, 7}};
    for (const auto &kind : kinds) {
        for (int length = 0; length <= 60; ++length) {
            for (const char fill : {':', '0', 'F', 'z', '\xFF'}) {
                TChannelSlot slot;
                FillSlot(slot, kind[0], kind[1]);
                QByteArray rx(length, fill);
                TReportRecorder report;
                const ParseResult result = ParseAsciiResponse(slot, rx, report.ctx);
                QVERIFY(result.Status >= 0 && result.Status <= 4);
                if (result.Status != 0)
                    QCOMPARE(result.Raw, 0u);
            }
        }
    }
}

void TestAsciiFraming::realPeerOverTcp_data()
{
    using namespace PeerRegisterMap;
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("raw");
    QTest::newRow("S16 holding register") << 3 << 0 << kHoldingFlow << 0 << uint(kHoldingS16Value);
    QTest::newRow("L32 holding registers") << 3 << 2 << kHoldingS32 << 0 << kHoldingS32Bits;
    QTest::newRow("F32 input registers") << 4 << 4 << kInputF32 << 0 << kInputF32Bits;
    QTest::newRow("coil") << 1 << 0 << 3 << 0 << uint(Coil(3));
    QTest::newRow("address outside the table") << 4 << 0 << kTableSize << 2 << 0u;
}

void TestAsciiFraming::realPeerOverTcp()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(int, status);
    QFETCH(uint, raw);
    if (!peer)
        peer = TModbusPeer::startPymodbusTcp(TPeerFramer::Ascii);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    TChannelSlot slot;
    FillSlot(slot, function, ioType, offset);
    QByteArray rx = Exchange(peer->port(), BuildAsciiRequest(slot), status == 0 ? slot.ResponseLength : 11);
    TReportRecorder report;

    const ParseResult result = ParseAsciiResponse(slot, rx, report.ctx);

    QCOMPARE(result.Status, status);
    QCOMPARE(result.Raw, uint32_t(raw));
}

QTEST_GUILESS_MAIN(TestAsciiFraming)
#include "tst_asciiframing.moc"
