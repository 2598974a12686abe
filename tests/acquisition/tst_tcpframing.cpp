/*
 * Checks the Modbus TCP framing by building requests, parsing hand-made answers and finally
 * talking to a live libmodbus slave. The parsing tests written out here share one path: fill a
 * ChannelSlot, build a request so that the slot stores the awaited transaction id, wrap a PDU with
 * answer(), and compare the status, the reported messages and slot.writeDone. The request has to
 * be built before the answer is parsed, because the parser matches the answer against the id kept
 * in the slot. Slots and recorders are local to a test, while the peer is shared by the rows that
 * need it.
 */
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/modbus/TcpFraming.h"
#include "tests/acquisition/support/FramingChecks.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QTest>

namespace {

// MBAP header for transaction `transaction` and unit 1, followed by the PDU.
QByteArray answer(int transaction, const QByteArray &pduHex)
{
    const QByteArray pdu = QByteArray::fromHex(pduHex);
    // The MBAP length counts the unit id as well as the PDU: "0302FFFE" is 4 bytes, so the field
    // holds 5 and the whole frame is 11 bytes.
    const int length = int(pdu.size()) + 1;
    // Id and length go out high byte first, so transaction 42 becomes 00 2A. The two zeros between
    // them are the protocol id of Modbus, and the closing 1 is the unit id. These 7 bytes are why
    // the PDU starts at index 7.
    const char header[] = {char(transaction >> 8), char(transaction), 0, 0, char(length >> 8), char(length), 1};
    return QByteArray(header, sizeof header) + pdu;
}

// The exception answer (slave 1, function 3) with `code` as each framing sends it.
QByteArray exceptionFrame(FramingKind framing, uint8_t code)
{
    // Laid out as on a serial line: slave address, function 3 with the exception bit 0x80 set,
    // then the code.
    const uint8_t pdu[] = {1, 0x83, code};
    // TCP carries the address in the MBAP header, which answer() writes itself, so only the two
    // bytes after it are passed. They go back to hex because answer() takes its PDU as hex text.
    if (framing == FramingKind::ModbusTcp)
        return answer(1, QByteArray(reinterpret_cast<const char *>(pdu + 1), 2).toHex());
    if (framing == FramingKind::Rtu) {
        // The CRC covers address, function and code, and RTU sends its low byte first.
        const uint16_t crc = crc16(pdu, 3);
        return QByteArray(reinterpret_cast<const char *>(pdu), 3) + char(crc & 0xFF) + char(crc >> 8);
    }
    // The LRC has to be added while the frame is still binary, since it is taken over the bytes
    // and not over their hex characters. For code 2 the bytes 01 83 02 add up to 0x86, the LRC is
    // 0x7A, and the line reads ":0183027A" plus CR LF.
    QByteArray frame = QByteArray(reinterpret_cast<const char *>(pdu), 3);
    frame.append(char(lrc(pdu, 3)));
    return ':' + frame.toHex().toUpper() + "\r\n";
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds. The same
// object serves all rows, so whatever a member holds lasts from one row to the next.
class TestTcpFraming : public QObject {
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void requestCarriesTheConnectionsId();
    void earlierAnswers_data();
    void earlierAnswers();
    void goodAnswer_data();
    void goodAnswer();
    void statusPanelRule();
    void exceptionAnswer_data();
    void exceptionAnswer();
    void exceptionTextsAgreeAcrossFramings();
    void invalidAnswer_data();
    void invalidAnswer();
    void unusableLength_data();
    void unusableLength();
    void anyLengthStaysInsideFrame();
    void writesOfEveryKind_data();
    void writesOfEveryKind();
    void realPeer_data();
    void realPeer();

private:
    std::unique_ptr<ModbusPeer> peer; // started by the first test that needs it
};

void TestTcpFraming::request_data()
{
    QTest::addColumn<int>("transactionBefore");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QByteArray>("expected");
    // Reads as id 0001, protocol 0000, length 0006, unit 01, function 03, address 0000, quantity
    // 0002. The length 6 is the unit id plus the 5 bytes of the PDU.
    QTest::newRow("first request") << 0 << 3 << 2 << QByteArray::fromHex("000100000006010300000002");
    // For function 6 the quantity column is the value to write, so -1 must appear as the 16-bit
    // pattern FFFF.
    QTest::newRow("write -1") << 4 << 6 << -1 << QByteArray::fromHex("00050000000601060000FFFF");
    // The id has 16 bits in the header: 65535 + 1 is 65536, which the conversion to uint16_t turns
    // into 0.
    QTest::newRow("id past 65535") << 65535 << 4 << 1 << QByteArray::fromHex("000000000006010400000001");
    QTest::newRow("counter at its limit") << INT32_MAX << 3 << 1 << QByteArray::fromHex("000000000006010300000001");
}

void TestTcpFraming::request()
{
    QFETCH(int, transactionBefore);
    QFETCH(int, function);
    QFETCH(int, quantity);
    QFETCH(QByteArray, expected);
    ChannelSlot slot;
    // The two plain numbers are the unit id 1 and the start address 0, which the expected frames
    // contain.
    fillRequestSlot(slot, 1, functionOfCode(function), 0, quantity);
    slot.transactionId = transactionBefore;
    QCOMPARE(buildTcpRequest(slot, uint16_t(transactionBefore + 1)).toHex(' '), expected.toHex(' '));
}

void TestTcpFraming::requestCarriesTheConnectionsId()
{
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::ModbusTcp, ModbusFunction::ReadHoldingRegisters, ValueType::F32);
    // The id passed in must be both sent, high byte first, and stored in the slot. Sending it
    // without storing it would make parseResponse refuse the matching answer. The second call
    // shows that a new id replaces the old one in both places.
    QCOMPARE(buildTcpRequest(slot, 7).left(2), QByteArray::fromHex("0007"));
    QCOMPARE(slot.transactionId, 7);
    QCOMPARE(buildTcpRequest(slot, 0x1234).left(2), QByteArray::fromHex("1234"));
    QCOMPARE(slot.transactionId, 0x1234);
}

void TestTcpFraming::earlierAnswers_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("earlier");
    QTest::newRow("the awaited id") << QByteArray::fromHex("0005000000050103") << false;
    QTest::newRow("an earlier id") << QByteArray::fromHex("0004000000050103") << true;
    // With id 5 awaited, a higher id counts too: what matters is that it differs, not that it is
    // smaller.
    QTest::newRow("a later id") << QByteArray::fromHex("0006000000050103") << true;
    // Bytes 2 and 3 hold 0001 instead of 0000, so this is no Modbus TCP header and its differing
    // id proves nothing.
    QTest::newRow("no Modbus protocol id") << QByteArray::fromHex("0004000100050103") << false;
    // Three bytes contain the differing id 0004 but only half of the protocol id, so the function
    // must not decide yet.
    QTest::newRow("too short to tell") << QByteArray::fromHex("000400") << false;
}

void TestTcpFraming::earlierAnswers()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, earlier);
    QCOMPARE(isEarlierTcpAnswer(head, 5), earlier);
}

void TestTcpFraming::goodAnswer_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<quint64>("raw");
    QTest::addColumn<bool>("writeDone");
    // The PDU is function, byte count, data. The raw value keeps just the 16 bits received: FFFE
    // stays 0xFFFE and is not sign-extended to 64 bits, although the type is signed.
    QTest::newRow("S16") << 3 << 0 << QByteArray("0302FFFE") << quint64(0xFFFE) << false;
    QTest::newRow("U16 input register") << 4 << 1 << QByteArray("040200EB") << quint64(0xEB) << false;
    // Four data bytes arrive where one register is needed. The first register, 00EB, is used and
    // the surplus is no error.
    QTest::newRow("S16 from a longer answer") << 3 << 0 << QByteArray("030400EB0000") << quint64(0xEB) << false;
    QTest::newRow("L32") << 3 << 2 << QByteArray("030412345678") << quint64(0x12345678) << false;
    QTest::newRow("UL32") << 3 << 3 << QByteArray("030412345678") << quint64(0x12345678) << false;
    QTest::newRow("F32 ten") << 3 << 4 << QByteArray("030441200000") << quint64(0x41200000) << false;
    // This type has the low word first: the words 1234 5678 are swapped to 0x56781234, while the
    // bytes within each word keep their order.
    QTest::newRow("RUL32") << 4 << 5 << QByteArray("040412345678") << quint64(0x56781234) << false;
    QTest::newRow("RL32") << 3 << 6 << QByteArray("030412345678") << quint64(0x56781234) << false;
    QTest::newRow("coil on") << 1 << 0 << QByteArray("010101") << quint64(1) << false;
    QTest::newRow("discrete input on") << 2 << 0 << QByteArray("020101") << quint64(1) << false;
    QTest::newRow("RF32") << 3 << 10 << QByteArray("030412345678") << quint64(0x56781234) << false;
    QTest::newRow("L64") << 3 << 7 << QByteArray("0308123456789ABCDEF0") << quint64(0x123456789ABCDEF0) << false;
    // All four words are reversed: 1234 5678 9ABC DEF0 becomes DEF0 9ABC 5678 1234.
    QTest::newRow("RL64") << 4 << 11 << QByteArray("0408123456789ABCDEF0") << quint64(0xDEF09ABC56781234) << false;
    // The write slot of fillFramingSlot writes 2 to register 0; its answer repeats that.
    QTest::newRow("write answer") << 6 << WriteTypeColumn << QByteArray("0600000002") << quint64(0) << true;
}

void TestTcpFraming::goodAnswer()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, pdu);
    QFETCH(quint64, raw);
    QFETCH(bool, writeDone);
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::ModbusTcp, functionOfCode(function), valueTypeOf(ioType));
    // Starting at 41 makes the request carry 42, the id given to answer() below, so the match must
    // come from the slot's own counter and not from a fixed first id.
    slot.transactionId = 41;
    buildTcpRequest(slot, uint16_t(slot.transactionId + 1));
    const QByteArray rx = answer(42, pdu);
    ParseRecorder report;

    const ParseResult result = parseResponse(FramingKind::ModbusTcp, slot, rx, report);

    checkGoodResult(result, report, valueTypeOf(ioType), raw);
    // The flag may rise for the write answer alone; a good read has to leave it down.
    QCOMPARE(slot.writeDone.load(), writeDone);
}

void TestTcpFraming::statusPanelRule()
{
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::ModbusTcp, ModbusFunction::ReadHoldingRegisters, ValueType::S16);
    // One recorder spans all rounds, so its messages add up over the four answers.
    ParseRecorder report;
    for (int round = 1; round <= 4; ++round) {
        // Each round raises the id by one, and the answer below echoes the stored id, so it stays
        // good from round to round.
        buildTcpRequest(slot, uint16_t(slot.transactionId + 1));
        const QByteArray rx = answer(slot.transactionId, "0302FFFE");
        QCOMPARE(parseResponse(FramingKind::ModbusTcp, slot, rx, report).status, ParseStatus::Good);
    }
    // Every second good answer clears the panel.
    QCOMPARE(report.messages, (QStringList{QString(), QString()}));
    QCOMPARE(report.errorCount.load(), 0);
}

void TestTcpFraming::exceptionAnswer_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<QString>("message");
    QTest::newRow("illegal function") << QByteArray("8301") << "Flow : ILLEGAL FUNCTION";
    QTest::newRow("illegal data address") << QByteArray("8302") << "Flow : ILLEGAL DATA ADDRESS";
    QTest::newRow("illegal data value") << QByteArray("8303") << "Flow : ILLEGAL DATA VALUE";
    QTest::newRow("server device failure") << QByteArray("8304") << "Flow : SERVER DEVICE FAILURE";
    QTest::newRow("acknowledge") << QByteArray("8305") << "Flow : ACKNOWLEDGE";
    QTest::newRow("server device busy") << QByteArray("8306") << "Flow : SERVER DEVICE BUSY";
    QTest::newRow("memory parity error") << QByteArray("8308") << "Flow : MEMORY PARITY ERROR";
    // 0x0B has no text of its own and is shown as a decimal number, hence 11.
    QTest::newRow("code outside the table") << QByteArray("830B") << "Flow : EXCEPTION CODE 11";
}

void TestTcpFraming::exceptionAnswer()
{
    QFETCH(QByteArray, pdu);
    QFETCH(QString, message);
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::ModbusTcp, ModbusFunction::ReadHoldingRegisters, ValueType::S16);
    buildTcpRequest(slot, uint16_t(slot.transactionId + 1));
    // Id 1 fits only because fillFramingSlot leaves the counter at 0 and the request above raised
    // it by one. The fixed ids in the invalid-answer rows rest on the same start value.
    const QByteArray rx = answer(1, pdu);
    ParseRecorder report;

    const ParseResult result = parseResponse(FramingKind::ModbusTcp, slot, rx, report);

    checkExceptionResult(result, report, ParseStatus::Exception, message);
}

// One code, one text, whichever framing carried the exception.
void TestTcpFraming::exceptionTextsAgreeAcrossFramings()
{
    // Runs through every value the code byte can take, so codes without a text of their own must
    // agree as well.
    for (int code = 0; code < 256; ++code) {
        QStringList texts;
        for (const FramingKind framing : {FramingKind::Rtu, FramingKind::Ascii, FramingKind::ModbusTcp}) {
            ChannelSlot slot;
            fillFramingSlot(slot, framing, ModbusFunction::ReadHoldingRegisters, ValueType::S16);
            buildRequest(framing, slot);
            QByteArray rx = exceptionFrame(framing, uint8_t(code));
            ParseRecorder report;
            const ParseResult result = parseResponse(framing, slot, rx, report);
            QCOMPARE(result.status, ParseStatus::Exception);
            // Joining keeps the number of messages in the comparison: a framing that reported
            // twice would give a different text.
            texts << report.messages.join(QLatin1Char('|'));
        }
        QVERIFY2(texts.at(0) == texts.at(1) && texts.at(1) == texts.at(2), qPrintable(texts.join(QStringLiteral(" / "))));
        // Equality alone would also hold for three empty texts, so one of them is checked for real
        // content.
        QVERIFY(texts.at(0).startsWith(QLatin1String("Flow : ")));
    }
}

void TestTcpFraming::invalidAnswer_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("rx");
    // The PDU ends after the function code, so there is not even a byte count to read.
    QTest::newRow("header only") << 3 << 0 << answer(1, "03");
    // The byte count says 4 but 2 data bytes follow. The MBAP length matches the bytes sent, so
    // only the check inside the PDU can catch this.
    QTest::newRow("fewer data bytes than announced") << 3 << 0 << answer(1, "0304FFFE");
    // The answer is consistent in itself, but an F32 needs 4 data bytes and gets 2.
    QTest::newRow("one register for F32") << 3 << 4 << answer(1, "0302FFFE");
    QTest::newRow("two registers for F64") << 3 << 9 << answer(1, "030412345678");
    QTest::newRow("no data bytes for a discrete input") << 2 << 0 << answer(1, "0200");
    QTest::newRow("no data bytes for a coil") << 1 << 0 << answer(1, "0100");
    // The slot awaits id 1; this otherwise good answer carries 0 and the next row 2.
    QTest::newRow("answer to an earlier request") << 3 << 0 << answer(0, "0302FFFE");
    QTest::newRow("answer to a later request") << 3 << 0 << answer(2, "0302FFFE");
    QTest::newRow("foreign function") << 3 << 0 << answer(1, "0402FFFE");
    // 0x84 is the exception form of function 4, so it must not be reported as an exception to a
    // request with function 3.
    QTest::newRow("exception to a foreign function") << 3 << 0 << answer(1, "8402");
    QTest::newRow("coil byte on a register slot") << 3 << 0 << answer(1, "010101");
    QTest::newRow("write answer on a read slot") << 3 << 0 << answer(1, "0600000064");
    QTest::newRow("read answer on the write slot") << 6 << WriteTypeColumn << answer(1, "0302FFFE");
    // A full write answer has 5 bytes, function, address and value; this one stops after the
    // address.
    QTest::newRow("cut-off write answer") << 6 << WriteTypeColumn << answer(1, "060000");
}

void TestTcpFraming::invalidAnswer()
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, rx);
    ChannelSlot slot;
    fillFramingSlot(slot, FramingKind::ModbusTcp, functionOfCode(function), valueTypeOf(ioType));
    buildTcpRequest(slot, uint16_t(slot.transactionId + 1));
    slot.writeDone = true; // left over from an earlier write
    ParseRecorder report;

    const ParseResult result = parseResponse(FramingKind::ModbusTcp, slot, rx, report);

    checkRefusedResult(result, report, ParseStatus::InvalidAnswer, QStringLiteral("Flow : INVALID RESPONSE"));
    // The flag was raised before parsing, so it must be cleared by the refusal; otherwise an old
    // success would pass for this write.
    QVERIFY(!slot.writeDone);
}

// A slave that stays silent (a wrong unit id, a gateway that drops the request) or
// whose answer stops short: a time-out, as on a serial line, which counts no error.
void TestTcpFraming::unusableLength_data()
{
    addUnusableLengthColumns();
    const QStringList timeout{"Flow : TIMEOUT ERROR"};
    QTest::newRow("nothing") << "Flow" << QByteArray() << timeout;
    QTest::newRow("one byte") << "Flow" << QByteArray(1, '\0') << timeout;
    // The full frame has 11 bytes. Five end inside the length field, while the 10 of the next row
    // have a whole header that announces 5 bytes with only 4 present.
    QTest::newRow("header cut short") << "Flow" << answer(1, "0302FFFE").left(5) << timeout;
    QTest::newRow("less than announced") << "Flow" << answer(1, "0302FFFE").left(10) << timeout;
    // A silent write slot is expected to report no message at all, unlike the read rows.
    QTest::newRow("write slot stays silent") << "WRITE" << QByteArray() << QStringList{};
}

void TestTcpFraming::unusableLength()
{
    checkUnusableLengthRow(FramingKind::ModbusTcp);
}

void TestTcpFraming::anyLengthStaysInsideFrame()
{
    // The bytes behind a header that matches the request.
    const auto behindHeader = [](ChannelSlot &slot, int length, char fill) {
        buildTcpRequest(slot, uint16_t(slot.transactionId + 1));
        // An empty PDU leaves the bare 7-byte header, and the cut to `length` may fall inside it,
        // so short lengths test a broken header too.
        QByteArray rx = (answer(1, QByteArray()) + QByteArray(64, fill)).left(length);
        // Index 7 is the function code and exists from 8 bytes on. Setting it to the requested
        // function lets the parser get past that check to the fill bytes.
        if (length > 7)
            rx[7] = char(functionCode(slot.function));
        return rx;
    };
    const QList<ParseStatus> statuses{ParseStatus::Good, ParseStatus::NoAnswer, ParseStatus::InvalidAnswer,
                                      ParseStatus::Exception};
    // The explicit size 4 is needed because the first fill byte is NUL, where a plain C string
    // would end.
    checkAnyLengthStaysInsideFrame(FramingKind::ModbusTcp, 40, QByteArray("\x00\x04\x83\xFF", 4), statuses,
                                   behindHeader);
}

void TestTcpFraming::realPeer_data()
{
    using namespace PeerRegisterMap;
    addPeerColumns();
    const ParseStatus good = ParseStatus::Good;
    QTest::newRow("S16 holding register") << 3 << 0 << HoldingS16 << good << quint64(HoldingS16Value);
    QTest::newRow("UL32 holding registers") << 3 << 3 << HoldingU32 << good << quint64(HoldingU32Value);
    // The peer holds this number with its words swapped, so a type that reads the low word first
    // must arrive at the same value as the UL32 row.
    QTest::newRow("RL32 holding registers") << 3 << 6 << HoldingU32Swapped << good << quint64(HoldingU32Value);
    QTest::newRow("S16 input register") << 4 << 0 << InputS16Max << good << quint64(InputS16MaxValue);
    QTest::newRow("coil") << 1 << 0 << 2 << good << quint64(coil(2));
    // Addresses run from 0 to TableSize - 1, so this is the first one the peer has to refuse.
    QTest::newRow("address outside the table") << 3 << 0 << TableSize << ParseStatus::Exception << quint64(0);
    QTest::newRow("register write") << 6 << WriteTypeColumn << 50 << good << quint64(0);
}

void TestTcpFraming::realPeer()
{
    QFETCH(int, function);
    // The peer starts once and serves the remaining rows.
    if (!peer)
        peer = ModbusPeer::startLibmodbusTcp();
    ChannelSlot slot;
    checkPeerRow(FramingKind::ModbusTcp, *peer, 9, slot, [](ChannelSlot &filled) {
        // For a single register write, quantity is the value sent and not a count.
        if (filled.function == ModbusFunction::WriteSingleRegister)
            filled.quantity = 77;
        filled.transactionId = 900; // any counter value must come back
    });
    // A failed check inside checkPeerRow returns from that helper only, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(slot.writeDone.load(), function == 6);
}

void TestTcpFraming::writesOfEveryKind_data()
{
    addWriteKindColumns();
    addWriteKindRows();
}

void TestTcpFraming::writesOfEveryKind()
{
    checkWriteKindRow(FramingKind::ModbusTcp);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTcpFraming)
#include "tst_tcpframing.moc"
