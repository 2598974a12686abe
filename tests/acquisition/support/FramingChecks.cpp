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

void checkGoodResult(const ParseResult &result, const ParseRecorder &report, ValueType ioType, uint raw)
{
    QCOMPARE(result.status, ParseStatus::Good);
    QCOMPARE(result.raw, uint32_t(raw));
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
    QTest::addColumn<uint>("raw");
}

void checkGoodAnswerRow(FramingKind framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(uint, raw);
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
    QTest::newRow("write echo, bad check") << 6 << 7 << badCheck("010600000064") << bad << checksum;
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

void addPeerColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<uint>("raw");
}

void checkPeerRow(FramingKind framing, const ModbusPeer &peer, int exceptionLength, ChannelSlot &slot,
                  const std::function<void(ChannelSlot &)> &adjust)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(ParseStatus, status);
    QFETCH(uint, raw);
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
    QCOMPARE(result.raw, uint32_t(raw));
}

void checkAnyLengthStaysInsideFrame(FramingKind framing, int maxLength, const QByteArray &fills,
                                    const QList<ParseStatus> &statuses,
                                    const std::function<QByteArray(ChannelSlot &, int, char)> &makeRx)
{
    const int kinds[][2] = {{1, 0}, {3, 0}, {3, 1}, {3, 4}, {4, 6}, {6, 7}};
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
