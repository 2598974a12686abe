#include "acquisition/modbus/ModbusCheck.h"
#include "tests/acquisition/support/FramingChecks.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QTest>

namespace {

// ":" + the bytes as upper-case hex + their LRC + CR LF.
QByteArray framed(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    const uint8_t check = lrc(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    return ':' + bytes.toHex().toUpper() + QByteArray(1, char(check)).toHex().toUpper() + "\r\n";
}

QByteArray badLrc(const QByteArray &hex)
{
    QByteArray frame = framed(hex);
    const qsizetype pos = frame.size() - 3;
    frame[pos] = frame[pos] == '0' ? '1' : '0';
    return frame;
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
    void refusedAnswer_data();
    void refusedAnswer();
    void unusableLength_data();
    void unusableLength();
    void writeDone_data();
    void writeDone();
    void writesOfEveryKind_data();
    void writesOfEveryKind();
    void anyLengthStaysInsideFrame();
    void realPeerOverTcp_data();
    void realPeerOverTcp();

private:
    std::unique_ptr<ModbusPeer> peer; // started by the first test that needs it
};

void TestAsciiFraming::request_data()
{
    addRequestColumns();
    QTest::newRow("read one register") << 1 << 3 << 0 << 1 << QByteArray(":010300000001FB\r\n");
    QTest::newRow("slave 17, three registers") << 17 << 3 << 0x6B << 3 << QByteArray(":1103006B00037E\r\n");
    QTest::newRow("write 100") << 1 << 6 << 0 << 100 << QByteArray(":01060000006495\r\n");
    QTest::newRow("write -1") << 1 << 6 << 0 << -1 << QByteArray(":01060000FFFFFB\r\n");
}

void TestAsciiFraming::request()
{
    checkRequestRow(FramingKind::Ascii);
}

void TestAsciiFraming::goodAnswer_data()
{
    addGoodAnswerColumns();
    QTest::newRow("S16") << 3 << 0 << 0 << framed("010302FFFE") << false << quint64(0xFFFE);
    QTest::newRow("S16 behind echo") << 3 << 0 << 0 << framed("010302FFFE") << true << quint64(0xFFFE);
    QTest::newRow("LRC 00") << 3 << 1 << 0 << framed("010302FFFB") << false << quint64(0xFFFB);
    QTest::newRow("L32") << 3 << 2 << 0 << framed("01030412345678") << false << quint64(0x12345678);
    QTest::newRow("UL32") << 4 << 3 << 0 << framed("01040412345678") << false << quint64(0x12345678);
    QTest::newRow("F32") << 3 << 4 << 0 << framed("01030441200000") << false << quint64(0x41200000);
    QTest::newRow("RUL32") << 3 << 5 << 0 << framed("01030412345678") << false << quint64(0x56781234);
    QTest::newRow("RL32 behind echo") << 3 << 6 << 0 << framed("01030412345678") << true << quint64(0x56781234);
    QTest::newRow("coil on") << 1 << 0 << 0 << framed("01010101") << false << quint64(1);
    QTest::newRow("coil behind echo") << 1 << 0 << 0 << framed("01010101") << true << quint64(1);
    QTest::newRow("RF32") << 3 << 10 << 0 << framed("01030412345678") << false << quint64(0x56781234);
    QTest::newRow("UL64") << 3 << 8 << 0 << framed("010308FFFFFFFFFFFFFFFF") << false << quint64(0xFFFFFFFFFFFFFFFF);
    QTest::newRow("RF64 behind echo") << 4 << 13 << 0 << framed("010408123456789ABCDEF0") << true
                                      << quint64(0xDEF09ABC56781234);
    QTest::newRow("discrete input on") << 2 << 0 << 0 << framed("01020101") << false << quint64(1);
}

void TestAsciiFraming::goodAnswer()
{
    checkGoodAnswerRow(FramingKind::Ascii);
}

void TestAsciiFraming::exceptionAnswer_data()
{
    addExceptionColumns();
    addSerialExceptionRows(framed);
    const ParseStatus other = ParseStatus::OtherException;
    QTest::newRow("other function, code 2") << framed("018402") << false << other << "Flow : ERROR CODE 2";
    QTest::newRow("other function, code 171") << framed("0184AB") << false << other << "Flow : ERROR CODE 171";
    QTest::newRow("bad LRC") << badLrc("018302") << false << ParseStatus::ExceptionChecksumError
                             << "Flow : CHECKSUM ERROR";
}

void TestAsciiFraming::exceptionAnswer()
{
    checkExceptionRow(FramingKind::Ascii);
}

void TestAsciiFraming::refusedAnswer_data()
{
    addRefusedColumns();
    addSerialBadCheckRows(badLrc);
    // Lower-case digits are not hex digits here: their character codes spoil the check.
    QTest::newRow("lower-case digits") << 3 << 0 << framed("010302FFFE").replace("FFFE", "fffe")
                                       << ParseStatus::ChecksumError << "Flow : CHECKSUM ERROR";
    const ParseStatus refused = ParseStatus::InvalidAnswer;
    const QString invalid = QStringLiteral("Flow : INVALID RESPONSE");
    QTest::newRow("one register for L32") << 3 << 2 << framed("010302FFFE") << refused << invalid;
    QTest::newRow("one register for RUL32") << 3 << 5 << framed("010302FFFE") << refused << invalid;
    QTest::newRow("two registers for S16") << 3 << 0 << framed("01030412345678") << refused << invalid;
    QTest::newRow("write echo on a read slot") << 3 << 1 << framed("010600000064") << refused << invalid;
    QTest::newRow("coil byte on a register slot") << 3 << 0 << framed("01030101") << refused << invalid;
    QTest::newRow("two registers for RL64") << 3 << 11 << framed("01030412345678") << refused << invalid;
    QTest::newRow("four registers for RUL32") << 3 << 5 << framed("010308123456789ABCDEF0") << refused << invalid;
}

void TestAsciiFraming::refusedAnswer()
{
    checkRefusedRow(FramingKind::Ascii);
}

void TestAsciiFraming::unusableLength_data()
{
    addUnusableLengthColumns();
    const QStringList timeout{"Flow : TIMEOUT ERROR"};
    QTest::newRow("nothing") << "Flow" << QByteArray() << timeout;
    QTest::newRow("ten characters") << "Flow" << framed("018302").left(10) << timeout;
    QTest::newRow("answer and a stray character") << "Flow" << framed("010302FFFE") + "\n" << timeout;
    QTest::newRow("full buffer") << "Flow" << QByteArray(4100, 'F') << timeout;
    // Unlike the RTU framing, the write slot is told of the missing answer too.
    QTest::newRow("write slot") << "WRITE" << QByteArray() << QStringList{"WRITE : TIMEOUT ERROR"};
}

void TestAsciiFraming::unusableLength()
{
    checkUnusableLengthRow(FramingKind::Ascii);
}

void TestAsciiFraming::writeDone_data()
{
    addWriteColumns();
    const ParseStatus good = ParseStatus::Good;
    QTest::newRow("echo of the write") << framed("010600000064") << false << false << good << true;
    QTest::newRow("adapter echo and answer") << framed("010600000064") << true << false << good << true;
    QTest::newRow("exception") << framed("018602") << false << false << ParseStatus::Exception << false;
    QTest::newRow("bad LRC") << badLrc("010600000064") << false << false << ParseStatus::ChecksumError << false;
    // This framing leaves an earlier confirmation standing.
    QTest::newRow("no answer after a confirmation") << QByteArray() << false << true << ParseStatus::NoAnswer << true;
}

void TestAsciiFraming::writeDone()
{
    checkWriteRow(FramingKind::Ascii);
}

void TestAsciiFraming::anyLengthStaysInsideFrame()
{
    checkAnyLengthStaysInsideFrame(FramingKind::Ascii, 60, QByteArray(":0Fz\xFF"), AllStatuses);
}

void TestAsciiFraming::realPeerOverTcp_data()
{
    using namespace PeerRegisterMap;
    addPeerColumns();
    const ParseStatus good = ParseStatus::Good;
    QTest::newRow("S16 holding register") << 3 << 0 << HoldingFlow << good << quint64(HoldingS16Value);
    QTest::newRow("L32 holding registers") << 3 << 2 << HoldingS32 << good << quint64(HoldingS32Bits);
    QTest::newRow("F32 input registers") << 4 << 4 << InputF32 << good << quint64(InputF32Bits);
    QTest::newRow("coil") << 1 << 0 << 3 << good << quint64(coil(3));
    QTest::newRow("address outside the table") << 4 << 0 << TableSize << ParseStatus::Exception << quint64(0);
}

void TestAsciiFraming::realPeerOverTcp()
{
    if (!peer)
        peer = ModbusPeer::startPymodbusTcp(PeerFramer::Ascii);
    ChannelSlot slot;
    checkPeerRow(FramingKind::Ascii, *peer, 11, slot);
}

void TestAsciiFraming::writesOfEveryKind_data()
{
    addWriteKindColumns();
    addWriteKindRows();
}

void TestAsciiFraming::writesOfEveryKind()
{
    checkWriteKindRow(FramingKind::Ascii);
}

QTEST_GUILESS_MAIN(TestAsciiFraming)
#include "tst_asciiframing.moc"
