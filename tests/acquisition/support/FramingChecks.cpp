#include "tests/acquisition/support/FramingChecks.h"

#include "acquisition/modbus/ModbusCheck.h"
#include "tests/acquisition/support/PeerExchange.h"
#include "tests/peers/TestPeers.h"

#include <QTest>

namespace {

// What arrives for an answer, behind the request's echo when withEcho.
QByteArray received(FramingKind framing, ChannelSlot &slot, const QByteArray &answer, bool withEcho)
{
    return withEcho ? buildRequest(framing, slot) + answer : answer;
}

SerialProtocol protocolOf(FramingKind framing)
{
    return framing == FramingKind::Ascii ? SerialProtocol::Ascii : SerialProtocol::Rtu;
}

} // namespace

void checkGoodResult(const ParseResult &result, const ParseRecorder &report, ValueType ioType, quint64 raw)
{
    QCOMPARE(result.status, ParseStatus::Good);
    QCOMPARE(quint64(result.raw), raw);
    QCOMPARE(result.type, ioType);
    QCOMPARE(report.errorCount.load(), -1);
    QVERIFY(report.messages.isEmpty());
}

void checkRefusedResult(const ParseResult &result, const ParseRecorder &report, ParseStatus status,
                        const QString &message)
{
    QCOMPARE(result.status, status);
    QVERIFY(!result.writeConfirmed);
    QCOMPARE(result.raw, 0u);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{message});
}

void checkExceptionResult(const ParseResult &result, const ParseRecorder &report, ParseStatus status,
                          const QString &message)
{
    QCOMPARE(result.status, status);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, message.isNull() ? QStringList{} : QStringList{message});
}

void addRequestColumns()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QByteArray>("expected");
}

void checkRequestRow(FramingKind framing)
{
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, quantity);
    QFETCH(QByteArray, expected);
    ChannelSlot slot;
    fillRequestSlot(slot, slave, functionOfCode(function), offset, quantity);
    slot.requestCheck = makeRequestCheck(slot, protocolOf(framing));
    QCOMPARE(buildRequest(framing, slot).toHex(' '), expected.toHex(' '));
}

void addGoodAnswerColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<quint64>("raw");
}

void checkGoodAnswerRow(FramingKind framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(quint64, raw);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, functionOfCode(function), valueTypeOf(ioType), offset);
    const QByteArray rx = received(framing, slot, answer, withEcho);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, rx, report);

    checkGoodResult(result, report, valueTypeOf(ioType), raw);
}

void addExceptionColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<QString>("message");
}

void checkExceptionRow(FramingKind framing)
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(ParseStatus, status);
    QFETCH(QString, message);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, ModbusFunction::ReadHoldingRegisters, ValueType::S16);
    const QByteArray rx = received(framing, slot, answer, withEcho);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, rx, report);

    checkExceptionResult(result, report, status, message);
}

void addSerialExceptionRows(const std::function<QByteArray(const QByteArray &hex)> &frame)
{
    const ParseStatus refused = ParseStatus::Exception;
    QTest::newRow("illegal function") << frame("018301") << false << refused << "Flow : ILLEGAL FUNCTION";
    QTest::newRow("illegal data address") << frame("018302") << false << refused << "Flow : ILLEGAL DATA ADDRESS";
    QTest::newRow("illegal data value") << frame("018303") << false << refused << "Flow : ILLEGAL DATA VALUE";
    QTest::newRow("acknowledge") << frame("018305") << false << refused << "Flow : ACKNOWLEDGE";
    QTest::newRow("server device busy") << frame("018306") << false << refused << "Flow : SERVER DEVICE BUSY";
    QTest::newRow("memory parity error") << frame("018308") << false << refused << "Flow : MEMORY PARITY ERROR";
    QTest::newRow("server device failure") << frame("018304") << false << refused << "Flow : SERVER DEVICE FAILURE";
    QTest::newRow("code 11, outside the table") << frame("01830B") << false << refused << "Flow : EXCEPTION CODE 11";
    QTest::newRow("other function, acknowledge")
        << frame("018405") << false << ParseStatus::OtherException << "Flow : ACKNOWLEDGE";
    QTest::newRow("behind echo") << frame("018302") << true << refused << "Flow : ILLEGAL DATA ADDRESS";
}

void addRefusedColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<QString>("message");
}

void checkRefusedRow(FramingKind framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    QFETCH(ParseStatus, status);
    QFETCH(QString, message);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, functionOfCode(function), valueTypeOf(ioType));
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, answer, report);

    checkRefusedResult(result, report, status, message);
    QVERIFY(!slot.writeDone);
}

void addSerialBadCheckRows(const std::function<QByteArray(const QByteArray &hex)> &badCheck)
{
    const ParseStatus bad = ParseStatus::ChecksumError;
    const QString checksum = QStringLiteral("Flow : CHECKSUM ERROR");
    QTest::newRow("coil answer, bad check") << 1 << 0 << badCheck("01010101") << bad << checksum;
    QTest::newRow("one register, bad check") << 3 << 0 << badCheck("010302FFFE") << bad << checksum;
    QTest::newRow("write echo, bad check") << 6 << WriteTypeColumn << badCheck("010600000064") << bad << checksum;
    QTest::newRow("two registers, bad check") << 3 << 4 << badCheck("01030441200000") << bad << checksum;
}

void addUnusableLengthColumns()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QStringList>("messages");
}

void checkUnusableLengthRow(FramingKind framing)
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, rx);
    QFETCH(QStringList, messages);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, ModbusFunction::ReadHoldingRegisters, ValueType::S16);
    slot.channelName = channel;
    ParseRecorder report;
    report.errorCount = 2;

    const ParseResult result = parseResponse(framing, slot, rx, report);

    QCOMPARE(result.status, ParseStatus::NoAnswer);
    QCOMPARE(report.errorCount.load(), 2);
    QCOMPARE(report.messages, messages);
}

void addWriteColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<bool>("doneBefore");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<bool>("done");
}

void checkWriteRow(FramingKind framing)
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(bool, doneBefore);
    QFETCH(ParseStatus, status);
    QFETCH(bool, done);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, ModbusFunction::WriteSingleRegister, ValueType::RegisterWrite);
    slot.channelName = QStringLiteral("WRITE");
    slot.quantity = 100;
    slot.requestCheck = makeRequestCheck(slot, protocolOf(framing));
    slot.writeDone = doneBefore;
    const QByteArray rx = received(framing, slot, answer, withEcho);
    ParseRecorder report;

    QCOMPARE(parseResponse(framing, slot, rx, report).status, status);
    QCOMPARE(slot.writeDone.load(), done);
}

void addWriteKindColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<bool>("done");
}

void addWriteKindRows()
{
    const ParseStatus good = ParseStatus::Good;
    const ParseStatus invalid = ParseStatus::InvalidAnswer;
    QTest::newRow("register 65535") << 6 << QByteArray("FFFF") << QByteArray("060014FFFF") << false << good << true;
    QTest::newRow("register, other value echoed") << 6 << QByteArray("FFFF") << QByteArray("060014FFFE") << false
                                                  << invalid << false;
    QTest::newRow("coil on") << 5 << QByteArray("FF00") << QByteArray("050014FF00") << false << good << true;
    QTest::newRow("coil on, echo says off") << 5 << QByteArray("FF00") << QByteArray("0500140000") << false
                                            << invalid << false;
    QTest::newRow("coil off behind the adapter's echo") << 5 << QByteArray("0000") << QByteArray("0500140000")
                                                        << true << good << true;
    QTest::newRow("F32 1.5") << 16 << QByteArray("3FC00000") << QByteArray("1000140002") << false << good << true;
    QTest::newRow("F32 behind the adapter's echo") << 16 << QByteArray("3FC00000") << QByteArray("1000140002")
                                                   << true << good << true;
    QTest::newRow("two registers, one counted") << 16 << QByteArray("3FC00000") << QByteArray("1000140001")
                                                << false << invalid << false;
    QTest::newRow("two registers, other address") << 16 << QByteArray("3FC00000") << QByteArray("1000150002")
                                                  << false << invalid << false;
    QTest::newRow("multiple write refused") << 16 << QByteArray("3FC00000") << QByteArray("9002") << false
                                            << ParseStatus::Exception << false;
    QTest::newRow("multiple write refused behind the echo") << 16 << QByteArray("FFFFFFFF") << QByteArray("9003")
                                                            << true << ParseStatus::Exception << false;
}

namespace {

QByteArray hexOf(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

// The frame of a PDU (slave id first) in the framing's form, for the slot's transaction.
QByteArray framedPdu(FramingKind framing, const ChannelSlot &slot, const QByteArray &pdu)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(pdu.constData());
    switch (framing) {
    case FramingKind::Rtu: {
        const uint16_t crc = crc16(bytes, int(pdu.size()));
        return pdu + char(crc & 0xFF) + char(crc >> 8);
    }
    case FramingKind::Ascii:
        return ':' + hexOf(pdu) + hexOf(QByteArray(1, char(lrc(bytes, int(pdu.size()))))) + "\r\n";
    case FramingKind::ModbusTcp: {
        const uint16_t id = uint16_t(slot.transactionId);
        const char header[] = {char(id >> 8), char(id), 0, 0, char(pdu.size() >> 8), char(pdu.size())};
        return QByteArray(header, sizeof header) + pdu;
    }
    }
    return {};
}

} // namespace

void checkWriteKindRow(FramingKind framing)
{
    QFETCH(int, function);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(ParseStatus, status);
    QFETCH(bool, done);
    if (withEcho && framing == FramingKind::ModbusTcp)
        QSKIP("Modbus TCP has no adapter that hands the request back");
    ChannelSlot slot;
    fillFramingSlot(slot, framing, functionOfCode(function), ValueType::RegisterWrite, 20);
    slot.channelName = QStringLiteral("WRITE");
    const QByteArray words = QByteArray::fromHex(data);
    if (function == 16) {
        for (qsizetype i = 0; i + 1 < words.size(); i += 2)
            slot.writeRegisters << uint16_t(uint8_t(words[i]) << 8 | uint8_t(words[i + 1]));
        slot.quantity = int32_t(slot.writeRegisters.size());
    } else {
        slot.quantity = uint8_t(words[0]) << 8 | uint8_t(words[1]);
    }
    slot.requestCheck = makeRequestCheck(slot, protocolOf(framing));
    slot.responseLength = framing == FramingKind::Rtu ? 8 : framing == FramingKind::Ascii ? 17 : 12;

    // Slave, function, address, then the value, or the count, the byte count and the registers.
    QByteArray body = QByteArray::fromHex("01") + char(function) + QByteArray::fromHex("0014");
    if (function == 16)
        body += QByteArray::fromHex("00") + char(words.size() / 2) + char(words.size()) + words;
    else
        body += words;
    const QByteArray request = buildRequest(framing, slot);
    QCOMPARE(request, framedPdu(framing, slot, body));

    const QByteArray reply = framedPdu(framing, slot, QByteArray::fromHex("01" + answer));
    ParseRecorder report;
    const ParseResult result = parseResponse(framing, slot, withEcho ? request + reply : reply, report);
    QCOMPARE(result.status, status);
    QCOMPARE(result.writeConfirmed, done);
    QCOMPARE(slot.writeDone.load(), done);
}

void addPeerColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<quint64>("raw");
}

void checkPeerRow(FramingKind framing, const ModbusPeer &peer, int exceptionLength, ChannelSlot &slot,
                  const std::function<void(ChannelSlot &)> &adjust)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(ParseStatus, status);
    QFETCH(quint64, raw);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorText()));
    fillFramingSlot(slot, framing, functionOfCode(function), valueTypeOf(ioType), offset);
    if (adjust)
        adjust(slot);
    const QByteArray request = buildRequest(framing, slot);
    const QByteArray rx =
        exchangeWithPeer(peer.port(), request, status == ParseStatus::Good ? slot.responseLength : exceptionLength);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, rx, report);

    QCOMPARE(result.status, status);
    QCOMPARE(quint64(result.raw), raw);
}

void checkAnyLengthStaysInsideFrame(FramingKind framing, int maxLength, const QByteArray &fills,
                                    const QList<ParseStatus> &statuses,
                                    const std::function<QByteArray(ChannelSlot &, int, char)> &makeRx)
{
    const int kinds[][2] = {{1, 0}, {3, 0}, {3, 1}, {3, 4}, {4, 6}, {6, WriteTypeColumn}};
    for (const auto &kind : kinds) {
        for (int length = 0; length <= maxLength; ++length) {
            for (const char fill : fills) {
                ChannelSlot slot;
                fillFramingSlot(slot, framing, functionOfCode(kind[0]), valueTypeOf(kind[1]));
                const QByteArray rx = makeRx ? makeRx(slot, length, fill) : QByteArray(length, fill);
                ParseRecorder report;
                const ParseResult result = parseResponse(framing, slot, rx, report);
                QVERIFY(statuses.contains(result.status));
                if (result.status != ParseStatus::Good)
                    QCOMPARE(result.raw, 0u);
            }
        }
    }
}
