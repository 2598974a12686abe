#include "acquisition/modbus/ModbusCheck.h"
#include "tests/acquisition/support/FramingChecks.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QTest>

namespace {

QByteArray withCrc(const QByteArray &hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray badCrc(const QByteArray &hex)
{
    QByteArray frame = withCrc(hex);
    frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
    return frame;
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
    void refusedAnswer_data();
    void refusedAnswer();
    void unusableLength_data();
    void unusableLength();
    void writeDone_data();
    void writeDone();
    void writesOfEveryKind_data();
    void writesOfEveryKind();
    void anyLengthStaysInsideFrame();
    void echoedExceptionOnAFourRegisterSlot();
    void realPeerOverTcp_data();
    void realPeerOverTcp();

private:
    std::unique_ptr<ModbusPeer> peer; // started by the first test that needs it
};

void TestRtuFraming::request_data()
{
    addRequestColumns();
    QTest::newRow("read one register") << 1 << 3 << 0 << 1 << QByteArray::fromHex("010300000001840A");
    QTest::newRow("slave 17, three registers") << 17 << 3 << 0x6B << 3 << QByteArray::fromHex("1103006B00037687");
    QTest::newRow("read two input registers") << 1 << 4 << 0x1234 << 2 << withCrc("010412340002");
    QTest::newRow("write 100") << 1 << 6 << 0 << 100 << withCrc("010600000064");
    QTest::newRow("write -1") << 1 << 6 << 0 << -1 << withCrc("01060000FFFF");
}

void TestRtuFraming::request()
{
    checkRequestRow(FramingKind::Rtu);
}

void TestRtuFraming::goodAnswer_data()
{
    addGoodAnswerColumns();
    QTest::newRow("S16") << 3 << 0 << 0 << withCrc("010302FFFE") << false << quint64(0xFFFE);
    QTest::newRow("U16 input register") << 4 << 1 << 0 << withCrc("01040200EB") << false << quint64(0x00EB);
    QTest::newRow("S16 behind echo") << 3 << 0 << 0 << withCrc("010302FFFE") << true << quint64(0xFFFE);
    QTest::newRow("L32") << 3 << 2 << 0 << withCrc("010304" "12345678") << false << quint64(0x12345678);
    QTest::newRow("UL32") << 3 << 3 << 0 << withCrc("010304" "12345678") << false << quint64(0x12345678);
    QTest::newRow("F32") << 3 << 4 << 0 << withCrc("010304" "41200000") << false << quint64(0x41200000);
    QTest::newRow("RUL32") << 3 << 5 << 0 << withCrc("010304" "12345678") << false << quint64(0x56781234);
    QTest::newRow("RL32") << 3 << 6 << 0 << withCrc("010304" "12345678") << false << quint64(0x56781234);
    QTest::newRow("RL32 behind echo") << 3 << 6 << 0 << withCrc("010304" "12345678") << true << quint64(0x56781234);
    QTest::newRow("coil on") << 1 << 0 << 0 << withCrc("01010101") << false << quint64(1);
    QTest::newRow("coil behind echo") << 1 << 0 << 0 << withCrc("01010101") << true << quint64(1);
    QTest::newRow("coils in two bytes, offset 8") << 1 << 0 << 8 << withCrc("010102ABCD") << false << quint64(0xAB);
    QTest::newRow("coils in two bytes, offset 0") << 1 << 0 << 0 << withCrc("010102ABCD") << false << quint64(0);
    QTest::newRow("RF32") << 3 << 10 << 0 << withCrc("010304" "12345678") << false << quint64(0x56781234);
    QTest::newRow("L64") << 3 << 7 << 0 << withCrc("010308" "123456789ABCDEF0") << false
                         << quint64(0x123456789ABCDEF0);
    QTest::newRow("F64 input registers") << 4 << 9 << 0 << withCrc("010408" "4024000000000000") << false
                                         << quint64(0x4024000000000000);
    QTest::newRow("RUL64 behind echo") << 3 << 12 << 0 << withCrc("010308" "123456789ABCDEF0") << true
                                       << quint64(0xDEF09ABC56781234);
    QTest::newRow("discrete input on") << 2 << 0 << 0 << withCrc("01020101") << false << quint64(1);
    QTest::newRow("discrete input behind echo") << 2 << 0 << 0 << withCrc("01020100") << true << quint64(0);
}

void TestRtuFraming::goodAnswer()
{
    checkGoodAnswerRow(FramingKind::Rtu);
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
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::Rtu, ModbusFunction::ReadHoldingRegisters, ValueType::S16);
    const QByteArray rx = withCrc("010302FFFE");
    ParseRecorder report;
    report.errorCount = countBefore;

    QCOMPARE(parseResponse(FramingKind::Rtu, slot, rx, report).status, ParseStatus::Good);

    QCOMPARE(report.errorCount.load(), countAfter);
    QCOMPARE(report.messages, panelCleared ? QStringList{QString()} : QStringList{});
}

void TestRtuFraming::exceptionAnswer_data()
{
    addExceptionColumns();
    addSerialExceptionRows(withCrc);
    const ParseStatus other = ParseStatus::OtherException;
    QTest::newRow("other function, code 4") << withCrc("018404") << false << other << "Flow : ERROR CODE 4";
    QTest::newRow("other function, code 200") << withCrc("0184C8") << false << other << "Flow : ERROR CODE 200";
    QTest::newRow("bad checksum") << badCrc("018302") << false << ParseStatus::ExceptionChecksumError
                                  << "Flow : CHECKSUM ERROR";
}

void TestRtuFraming::exceptionAnswer()
{
    checkExceptionRow(FramingKind::Rtu);
}

void TestRtuFraming::refusedAnswer_data()
{
    addRefusedColumns();
    addSerialBadCheckRows(badCrc);
    QTest::newRow("one register, data spoilt") << 3 << 0 << withCrc("010302FFFE").replace(3, 1, "\x7F")
                                               << ParseStatus::ChecksumError << "Flow : CHECKSUM ERROR";
    const ParseStatus refused = ParseStatus::InvalidAnswer;
    const QString invalid = QStringLiteral("Flow : INVALID RESPONSE");
    QTest::newRow("one register for L32") << 3 << 2 << withCrc("010302FFFE") << refused << invalid;
    QTest::newRow("one register for F32") << 3 << 4 << withCrc("010302FFFE") << refused << invalid;
    QTest::newRow("two registers for S16") << 3 << 0 << withCrc("01030412345678") << refused << invalid;
    QTest::newRow("two registers for U16") << 4 << 1 << withCrc("01040412345678") << refused << invalid;
    QTest::newRow("write echo on a read slot") << 3 << 0 << withCrc("010600000064") << refused << invalid;
    QTest::newRow("coil byte on a register slot") << 3 << 0 << withCrc("01030101") << refused << invalid;
    QTest::newRow("register on the write slot") << 6 << WriteTypeColumn << withCrc("010302FFFE") << refused << invalid;
    QTest::newRow("two registers for L64") << 3 << 7 << withCrc("01030412345678") << refused << invalid;
}

void TestRtuFraming::refusedAnswer()
{
    checkRefusedRow(FramingKind::Rtu);
}

void TestRtuFraming::unusableLength_data()
{
    addUnusableLengthColumns();
    const QStringList timeout{"Flow : TIMEOUT ERROR"};
    QTest::newRow("nothing") << "Flow" << QByteArray() << timeout;
    QTest::newRow("four bytes") << "Flow" << QByteArray::fromHex("01030200") << timeout;
    QTest::newRow("ten bytes") << "Flow" << withCrc("0103050102030405").left(10) << timeout;
    QTest::newRow("answer with trailing noise") << "Flow" << withCrc("010302FFFE") + QByteArray(3, '\0') << timeout;
    QTest::newRow("full buffer") << "Flow" << QByteArray(4100, '\xFF') << timeout;
    QTest::newRow("write slot stays silent") << "WRITE" << QByteArray() << QStringList{};
}

void TestRtuFraming::unusableLength()
{
    checkUnusableLengthRow(FramingKind::Rtu);
}

void TestRtuFraming::writeDone_data()
{
    addWriteColumns();
    // Every row starts with a confirmation left over from an earlier write.
    const ParseStatus good = ParseStatus::Good;
    QTest::newRow("echo of the write") << withCrc("010600000064") << false << true << good << true;
    QTest::newRow("adapter echo and answer") << withCrc("010600000064") << true << true << good << true;
    QTest::newRow("exception") << withCrc("018602") << false << true << ParseStatus::Exception << false;
    QTest::newRow("no answer") << QByteArray() << false << true << ParseStatus::NoAnswer << false;
    QTest::newRow("bad checksum") << badCrc("010600000064") << false << true << ParseStatus::ChecksumError << false;
}

void TestRtuFraming::writeDone()
{
    checkWriteRow(FramingKind::Rtu);
}

void TestRtuFraming::anyLengthStaysInsideFrame()
{
    checkAnyLengthStaysInsideFrame(FramingKind::Rtu, 40, QByteArray("\x00\x83\xFF", 3), AllStatuses);
}

// Behind the request's echo an exception answer is 13 bytes long, as long as
// the answer of a four-register value: the echo tells them apart.
void TestRtuFraming::echoedExceptionOnAFourRegisterSlot()
{
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::Rtu, ModbusFunction::ReadHoldingRegisters, ValueType::F64);
    QCOMPARE(slot.responseLength, 13);
    const QByteArray rx = buildRequest(FramingKind::Rtu, slot) + withCrc("018302");
    QCOMPARE(rx.size(), 13);
    ParseRecorder report;

    const ParseResult result = parseResponse(FramingKind::Rtu, slot, rx, report);

    checkExceptionResult(result, report, ParseStatus::Exception, QStringLiteral("Flow : ILLEGAL DATA ADDRESS"));
}

void TestRtuFraming::realPeerOverTcp_data()
{
    using namespace PeerRegisterMap;
    addPeerColumns();
    const ParseStatus good = ParseStatus::Good;
    QTest::newRow("S16 holding register") << 3 << 0 << HoldingS16 << good << quint64(HoldingS16Value);
    QTest::newRow("F32 holding registers") << 3 << 4 << HoldingF32 << good << quint64(HoldingF32Bits);
    QTest::newRow("RUL32 holding registers") << 3 << 5 << HoldingU32Swapped << good << quint64(HoldingU32Value);
    QTest::newRow("S16 input register") << 4 << 0 << InputS16Min << good << quint64(InputS16MinValue);
    QTest::newRow("coil") << 1 << 0 << 2 << good << quint64(coil(2));
    QTest::newRow("address outside the table") << 3 << 0 << TableSize << ParseStatus::Exception << quint64(0);
    QTest::newRow("L64 lowest") << 3 << 7 << edgeAddress(20, false, false) << good << quint64(0x8000000000000000);
    QTest::newRow("RL64 lowest") << 3 << 11 << edgeAddress(20, true, false) << good << quint64(0x8000000000000000);
    QTest::newRow("discrete input") << 2 << 0 << 5 << good << quint64(discreteInput(5));
}

void TestRtuFraming::realPeerOverTcp()
{
    if (!peer)
        peer = ModbusPeer::startPymodbusTcp(PeerFramer::Rtu);
    ChannelSlot slot;
    checkPeerRow(FramingKind::Rtu, *peer, 5, slot);
}

void TestRtuFraming::writesOfEveryKind_data()
{
    addWriteKindColumns();
    addWriteKindRows();
}

void TestRtuFraming::writesOfEveryKind()
{
    checkWriteKindRow(FramingKind::Rtu);
}

QTEST_GUILESS_MAIN(TestRtuFraming)
#include "tst_rtuframing.moc"
