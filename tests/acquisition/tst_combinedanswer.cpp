/*
 * Judges the answers to combined reads from raw bytes alone, without a port. The first test feeds
 * judgeCombinedAnswer() whole, cut, spoiled and foreign answers in RTU, ASCII and Modbus TCP. The
 * second goes on from good data: channelAnswer() takes one channel's share out of it and builds an
 * answer from that, which the framing's ordinary parseAnswer() must accept. Both start from the
 * request set up by fillRequest(), so the frames in the first table depend on its slave, quantity
 * and transaction id.
 */
#include "acquisition/modbus/CombinedAnswer.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "config/ChannelSettings.h"

#include <QTest>

// QtTest keeps column values in a QVariant, so both enums must be known to the meta type system
// before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(FramingKind)
Q_DECLARE_METATYPE(ParseStatus)

namespace {

// The combined request of the table: slave 1, holding registers 10 and 11.
void fillRequest(ChannelSlot &request, FramingKind framing)
{
    request.slaveId = 1;
    request.function = ModbusFunction::ReadHoldingRegisters;
    request.offset = 10;
    request.quantity = 2;
    // The TCP frames of the judgement table begin with 1234, or with 1235 for a foreign answer, so
    // this id and those frames must change together.
    request.transactionId = 0x1234;
    const SerialProtocol protocol = framing == FramingKind::Ascii ? SerialProtocol::Ascii : SerialProtocol::Rtu;
    const CommType commType = framing == FramingKind::ModbusTcp ? CommType::ModbusTcp : CommType::Serial;
    // Set last, because the length depends on the function and quantity above. Modbus TCP passes
    // Rtu as its protocol too, and the comm type tells the two apart.
    request.responseLength = expectedResponseLength(protocol, commType, request.function, request.quantity);
}

QByteArray withCrc(const QByteArray &hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()));
    // RTU sends the low byte of the CRC first: 018302 has the CRC 0xF1C0 and is followed by C0 F1.
    return frame + char(crc & 0xFF) + char(crc >> 8);
}

QByteArray asciiFrame(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    const uint8_t check = lrc(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    // The LRC joins the bytes before the hex conversion, so data and check become upper-case
    // digits in one step.
    return ':' + (bytes + char(check)).toHex().toUpper() + "\r\n";
}

} // namespace

// A combined read's answer judged as a whole in every framing: what is good, what
// is each channel's error (time-out, checksum) and what makes the worker fall
// back to single reads (exception, an answer that does not fit the request).
class TestCombinedAnswer : public QObject {
    Q_OBJECT

private slots:
    void judgement_data();
    void judgement();
    void channelsTakeTheirShare_data();
    void channelsTakeTheirShare();
};

void TestCombinedAnswer::judgement_data()
{
    QTest::addColumn<FramingKind>("framing");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<ParseStatus>("status");

    // Registers 0x0001 and 0xFFFE in nine bytes: slave, function, byte count, four data bytes and
    // two of CRC.
    const QByteArray rtuGood = withCrc("0103040001FFFE");
    // The request itself, offset 10 and quantity 2, in eight bytes with its CRC, as an echoing
    // line gives it back.
    const QByteArray rtuEcho = withCrc("0103000A0002");
    QTest::newRow("RTU whole") << FramingKind::Rtu << rtuGood << ParseStatus::Good;
    QTest::newRow("RTU echo first") << FramingKind::Rtu << rtuEcho + rtuGood << ParseStatus::Good;
    QTest::newRow("RTU cut short") << FramingKind::Rtu << rtuGood.chopped(1) << ParseStatus::NoAnswer;
    QTest::newRow("RTU nothing") << FramingKind::Rtu << QByteArray() << ParseStatus::NoAnswer;
    // The good frame is complete, but the byte in front makes the length ten, which is neither the
    // answer (9) nor echo plus answer (17). The expected status is no answer, not a search for the
    // frame's start.
    QTest::newRow("RTU garbage first") << FramingKind::Rtu << QByteArray(1, '\x55') + rtuGood << ParseStatus::NoAnswer;
    QByteArray spoiled = rtuGood;
    // Byte 4 is the low byte of the first register. It changes from 01 to 00 while the length
    // stays, so the CRC alone gives the damage away.
    spoiled[4] = char(spoiled[4] ^ 1);
    QTest::newRow("RTU CRC wrong") << FramingKind::Rtu << spoiled << ParseStatus::ChecksumError;
    QTest::newRow("RTU exception") << FramingKind::Rtu << withCrc("018302") << ParseStatus::Exception;
    QTest::newRow("RTU echo, exception") << FramingKind::Rtu << rtuEcho + withCrc("018302") << ParseStatus::Exception;
    QTest::newRow("RTU exception of another function") << FramingKind::Rtu << withCrc("018402")
                                                       << ParseStatus::OtherException;
    // The right CRC bytes would be C0 F1. A damaged exception has a status of its own, apart from
    // that of a damaged normal answer.
    QTest::newRow("RTU exception, CRC wrong") << FramingKind::Rtu << QByteArray::fromHex("0183020000")
                                              << ParseStatus::ExceptionChecksumError;
    // Seven bytes with a matching CRC are a whole frame that brings one register instead of two,
    // hence InvalidAnswer and not NoAnswer.
    QTest::newRow("RTU fewer registers than asked") << FramingKind::Rtu << withCrc("0103020001")
                                                    << ParseStatus::InvalidAnswer;
    QTest::newRow("RTU another function") << FramingKind::Rtu << withCrc("0104040001FFFE")
                                          << ParseStatus::InvalidAnswer;

    const QByteArray asciiGood = asciiFrame("0103040001FFFE");
    QTest::newRow("ASCII whole") << FramingKind::Ascii << asciiGood << ParseStatus::Good;
    QTest::newRow("ASCII echo first") << FramingKind::Ascii << asciiFrame("0103000A0002") + asciiGood
                                      << ParseStatus::Good;
    // Takes off CR LF. Every digit and the LRC are there, but without its end the frame counts as
    // not arrived.
    QTest::newRow("ASCII cut short") << FramingKind::Ascii << asciiGood.chopped(2) << ParseStatus::NoAnswer;
    QByteArray badLrc = asciiGood;
    // Character 5 is the first digit of the byte count, so 04 becomes 14. Expecting ChecksumError
    // means that the check must be judged before the count.
    badLrc[5] = badLrc[5] == '0' ? '1' : '0';
    QTest::newRow("ASCII LRC wrong") << FramingKind::Ascii << badLrc << ParseStatus::ChecksumError;
    QTest::newRow("ASCII lower-case digits") << FramingKind::Ascii << asciiGood.toLower()
                                             << ParseStatus::ChecksumError;
    QTest::newRow("ASCII exception") << FramingKind::Ascii << asciiFrame("018302") << ParseStatus::Exception;
    QTest::newRow("ASCII fewer registers") << FramingKind::Ascii << asciiFrame("0103020001")
                                           << ParseStatus::InvalidAnswer;

    // The length field 0007 counts slave, function, byte count and four data bytes. This framing
    // has no checksum, so the TCP rows have no checksum case.
    const QByteArray tcpGood = QByteArray::fromHex("1234000000070103040001FFFE");
    QTest::newRow("TCP whole") << FramingKind::ModbusTcp << tcpGood << ParseStatus::Good;
    QTest::newRow("TCP cut short") << FramingKind::ModbusTcp << tcpGood.chopped(1) << ParseStatus::NoAnswer;
    QTest::newRow("TCP another transaction") << FramingKind::ModbusTcp
                                             << QByteArray::fromHex("1235000000070103040001FFFE")
                                             << ParseStatus::InvalidAnswer;
    QTest::newRow("TCP exception") << FramingKind::ModbusTcp << QByteArray::fromHex("123400000003018302")
                                   << ParseStatus::Exception;
    QTest::newRow("TCP fewer registers") << FramingKind::ModbusTcp << QByteArray::fromHex("1234000000050103020001")
                                         << ParseStatus::InvalidAnswer;
}

void TestCombinedAnswer::judgement()
{
    QFETCH(FramingKind, framing);
    QFETCH(QByteArray, rx);
    QFETCH(ParseStatus, status);

    ChannelSlot request;
    fillRequest(request, framing);
    const CombinedAnswer answer = judgeCombinedAnswer(framingFor(framing), request, rx);
    QCOMPARE(answer.status, status);
    // Data is compared for good answers alone. Header, byte count, echo and check must be gone,
    // leaving the two registers.
    if (status == ParseStatus::Good)
        QCOMPARE(answer.data, QByteArray::fromHex("0001FFFE"));
}

void TestCombinedAnswer::channelsTakeTheirShare_data()
{
    QTest::addColumn<FramingKind>("framing");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<uint>("raw");

    // Data of the request from 10: registers 0x0001 0xFFFE 0x3FC0 0x0000; coils from 10: 0b1010'1101.
    QTest::newRow("RTU, first register") << FramingKind::Rtu << 3 << 10 << 0 << 1u;
    QTest::newRow("ASCII, second register") << FramingKind::Ascii << 3 << 11 << 1 << 0xFFFEu;
    QTest::newRow("TCP, a float behind") << FramingKind::ModbusTcp << 3 << 12 << 4 << 0x3FC00000u;
    // Registers 11 and 12 hold FFFE and 3FC0. A pair may begin at any register, even inside what
    // another channel reads as one float.
    QTest::newRow("RTU, a pair across two") << FramingKind::Rtu << 3 << 11 << 3 << 0xFFFE3FC0u;
    QTest::newRow("RTU, coil 10") << FramingKind::Rtu << 1 << 10 << 0 << 1u;
    QTest::newRow("ASCII, coil 11") << FramingKind::Ascii << 1 << 11 << 0 << 0u;
    // Coils count from the lowest bit: 0xAD has bits 2 and 3 set, and moved down to bits 0 and 1
    // they give 3.
    QTest::newRow("TCP, coils 12 and 13") << FramingKind::ModbusTcp << 1 << 12 << 4 << 3u;
}

void TestCombinedAnswer::channelsTakeTheirShare()
{
    QFETCH(FramingKind, framing);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, ioType);
    QFETCH(uint, raw);

    ChannelSlot request;
    fillRequest(request, framing);
    request.function = ModbusFunction(function);
    // Four items for either function: registers 10 to 13 fill eight bytes, while coils 10 to 13
    // take the low half of 0xAD. Its upper four bits lie outside the request.
    request.quantity = 4;
    const QByteArray data = request.function == ModbusFunction::ReadCoils ? QByteArray::fromHex("AD")
                                                                          : QByteArray::fromHex("0001FFFE3FC00000");
    ChannelSlot channel;
    channel.slaveId = 1;
    channel.function = request.function;
    channel.offset = offset;
    channel.ioType = *valueTypeFromNumber(ioType);
    channel.quantity = quantityForValueType(channel.ioType);
    // Differs from the request's 0x1234, so a TCP share that merely kept the combined header would
    // carry a foreign id.
    channel.transactionId = 77;
    const SerialProtocol protocol = framing == FramingKind::Ascii ? SerialProtocol::Ascii : SerialProtocol::Rtu;
    const CommType commType = framing == FramingKind::ModbusTcp ? CommType::ModbusTcp : CommType::Serial;
    channel.responseLength = expectedResponseLength(protocol, commType, channel.function, channel.quantity);

    // The share is the answer the channel's own request would have had.
    const Framing &entry = framingFor(framing);
    const QByteArray own = channelAnswer(entry, channel, request, data);
    QCOMPARE(own.size(), qsizetype(channel.responseLength));
    const ParseResult result = entry.parseAnswer(channel, own);
    QCOMPARE(result.status, ParseStatus::Good);
    QCOMPARE(result.raw, raw);
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestCombinedAnswer)
#include "tst_combinedanswer.moc"
