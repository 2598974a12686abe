#include "FramingChecks.h"

#include "PeerExchange.h"
#include "TestPeers.h"
#include "acquisition/modbus/ModbusCheck.h"

#include <QTest>

namespace {

// What arrives for an answer, behind the request's echo when withEcho.
QByteArray received(Framing framing, ChannelSlot &slot, const QByteArray &answer, bool withEcho)
{
    return withEcho ? buildRequest(framing, slot) + answer : answer;
}

} // namespace

void checkGoodResult(const ParseResult &result, const ParseRecorder &report, int ioType, uint raw)
{
    QCOMPARE(result.status, 0);
    QCOMPARE(result.raw, uint32_t(raw));
    QCOMPARE(result.type, uint8_t(ioType));
    QCOMPARE(report.errorCount.load(), -1);
    QVERIFY(report.messages.isEmpty());
}

void checkRefusedResult(const ParseResult &result, const ParseRecorder &report, const QString &message)
{
    QCOMPARE(result.status, 1);
    QCOMPARE(result.raw, 0u);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{message});
}

void checkExceptionResult(const ParseResult &result, const ParseRecorder &report, int status,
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

void checkRequestRow(Framing framing)
{
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, quantity);
    QFETCH(QByteArray, expected);
    ChannelSlot slot;
    fillRequestSlot(slot, slave, function, offset, quantity);
    slot.requestCheck = makeRequestCheck(slot, framing == Framing::Ascii ? 1 : 0);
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

void checkGoodAnswerRow(Framing framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(uint, raw);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, function, ioType, offset);
    QByteArray rx = received(framing, slot, answer, withEcho);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, rx, report.ctx);

    checkGoodResult(result, report, ioType, raw);
}

void addExceptionColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
}

void checkExceptionRow(Framing framing)
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(int, status);
    QFETCH(QString, message);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, 3, 0);
    QByteArray rx = received(framing, slot, answer, withEcho);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, rx, report.ctx);

    checkExceptionResult(result, report, status, message);
}

void addSerialExceptionRows(const std::function<QByteArray(const QByteArray &hex)> &frame)
{
    QTest::newRow("illegal function") << frame("018301") << false << 2 << "Flow : ILLEGAL FUNCTION";
    QTest::newRow("illegal data address") << frame("018302") << false << 2 << "Flow : ILLEGAL DATA ADDRESS";
    QTest::newRow("illegal data value") << frame("018303") << false << 2 << "Flow : ILLEGAL DATA VALUE";
    QTest::newRow("acknowledge") << frame("018305") << false << 2 << "Flow : ACKNOWLEDGE";
    QTest::newRow("server device busy") << frame("018306") << false << 2 << "Flow : SERVER DEVICE BUSY";
    QTest::newRow("memory parity error") << frame("018308") << false << 2 << "Flow : MEMORY PARITY ERROR";
    QTest::newRow("server device failure") << frame("018304") << false << 2 << "Flow : SERVER DEVICE FAILURE";
    QTest::newRow("code 11, outside the table") << frame("01830B") << false << 2 << "Flow : EXCEPTION CODE 11";
    QTest::newRow("other function, acknowledge") << frame("018405") << false << 3 << "Flow : ACKNOWLEDGE";
    QTest::newRow("behind echo") << frame("018302") << true << 2 << "Flow : ILLEGAL DATA ADDRESS";
}

void addRefusedColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
}

void checkRefusedRow(Framing framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, function, ioType);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, answer, report.ctx);

    checkRefusedResult(result, report, message);
    QVERIFY(!slot.writeDone);
}

void addSerialBadCheckRows(const std::function<QByteArray(const QByteArray &hex)> &badCheck)
{
    const QString checksum = QStringLiteral("Flow : CHECKSUM ERROR");
    QTest::newRow("coil answer, bad check") << 1 << 0 << badCheck("01010101") << checksum;
    QTest::newRow("one register, bad check") << 3 << 0 << badCheck("010302FFFE") << checksum;
    QTest::newRow("write echo, bad check") << 6 << 7 << badCheck("010600000064") << checksum;
    QTest::newRow("two registers, bad check") << 3 << 4 << badCheck("01030441200000") << checksum;
}

void addUnusableLengthColumns()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QStringList>("messages");
}

void checkUnusableLengthRow(Framing framing)
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, rx);
    QFETCH(QStringList, messages);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, 3, 0);
    slot.channelName = channel;
    ParseRecorder report;
    report.errorCount = 2;

    const ParseResult result = parseResponse(framing, slot, rx, report.ctx);

    QCOMPARE(result.status, 1);
    QCOMPARE(report.errorCount.load(), 2);
    QCOMPARE(report.messages, messages);
}

void addWriteColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<bool>("doneBefore");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("done");
}

void checkWriteRow(Framing framing)
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(bool, doneBefore);
    QFETCH(int, status);
    QFETCH(bool, done);
    ChannelSlot slot;
    fillFramingSlot(slot, framing, 6, 7);
    slot.channelName = QStringLiteral("WRITE");
    slot.quantity = 100;
    slot.requestCheck = makeRequestCheck(slot, framing == Framing::Ascii ? 1 : 0);
    slot.writeDone = doneBefore;
    QByteArray rx = received(framing, slot, answer, withEcho);
    ParseRecorder report;

    QCOMPARE(parseResponse(framing, slot, rx, report.ctx).status, status);
    QCOMPARE(slot.writeDone.load(), done);
}

void addPeerColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("raw");
}

void checkPeerRow(Framing framing, const ModbusPeer &peer, int exceptionLength, ChannelSlot &slot,
                  const std::function<void(ChannelSlot &)> &adjust)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(int, status);
    QFETCH(uint, raw);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorText()));
    fillFramingSlot(slot, framing, function, ioType, offset);
    if (adjust)
        adjust(slot);
    const QByteArray request = buildRequest(framing, slot);
    QByteArray rx = exchangeWithPeer(peer.port(), request, status == 0 ? slot.responseLength : exceptionLength);
    ParseRecorder report;

    const ParseResult result = parseResponse(framing, slot, rx, report.ctx);

    QCOMPARE(result.status, status);
    QCOMPARE(result.raw, uint32_t(raw));
}

void checkAnyLengthStaysInsideFrame(Framing framing, int maxLength, const QByteArray &fills, int highestStatus,
                                    const std::function<QByteArray(ChannelSlot &, int, char)> &makeRx)
{
    const int kinds[][2] = {{1, 0}, {3, 0}, {3, 1}, {3, 4}, {4, 6}, {6, 7}};
    for (const auto &kind : kinds) {
        for (int length = 0; length <= maxLength; ++length) {
            for (const char fill : fills) {
                ChannelSlot slot;
                fillFramingSlot(slot, framing, kind[0], kind[1]);
                QByteArray rx = makeRx ? makeRx(slot, length, fill) : QByteArray(length, fill);
                ParseRecorder report;
                const ParseResult result = parseResponse(framing, slot, rx, report.ctx);
                QVERIFY(result.status >= 0 && result.status <= highestStatus);
                if (result.status != 0)
                    QCOMPARE(result.raw, 0u);
            }
        }
    }
}
