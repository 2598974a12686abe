#include "FramingChecks.h"

#include "ModbusCheck.h"
#include "PeerExchange.h"
#include "TestPeers.h"

#include <QTest>

namespace {

// What arrives for an answer, behind the request's echo when withEcho.
QByteArray Received(TFraming framing, TChannelSlot &slot, const QByteArray &answer, bool withEcho)
{
    return withEcho ? BuildRequest(framing, slot) + answer : answer;
}

} // namespace

void CheckGoodResult(const ParseResult &result, const TParseRecorder &report, int ioType, uint raw)
{
    QCOMPARE(result.Status, 0);
    QCOMPARE(result.Raw, uint32_t(raw));
    QCOMPARE(result.Type, uint8_t(ioType));
    QCOMPARE(report.errorCount.load(), -1);
    QVERIFY(report.messages.isEmpty());
}

void CheckRefusedResult(const ParseResult &result, const TParseRecorder &report, const QString &message)
{
    QCOMPARE(result.Status, 1);
    QCOMPARE(result.Raw, 0u);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, QStringList{message});
}

void CheckExceptionResult(const ParseResult &result, const TParseRecorder &report, int status,
                          const QString &message)
{
    QCOMPARE(result.Status, status);
    QCOMPARE(report.errorCount.load(), 1);
    QCOMPARE(report.messages, message.isNull() ? QStringList{} : QStringList{message});
}

void AddRequestColumns()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QByteArray>("expected");
}

void CheckRequestRow(TFraming framing)
{
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, offset);
    QFETCH(int, quantity);
    QFETCH(QByteArray, expected);
    TChannelSlot slot;
    FillRequestSlot(slot, slave, function, offset, quantity);
    slot.RequestCheck = MakeRequestCheck(slot, framing == TFraming::Ascii ? 1 : 0);
    QCOMPARE(BuildRequest(framing, slot).toHex(' '), expected.toHex(' '));
}

void AddGoodAnswerColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<uint>("raw");
}

void CheckGoodAnswerRow(TFraming framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(uint, raw);
    TChannelSlot slot;
    FillFramingSlot(slot, framing, function, ioType, offset);
    QByteArray rx = Received(framing, slot, answer, withEcho);
    TParseRecorder report;

    const ParseResult result = ParseResponse(framing, slot, rx, report.ctx);

    CheckGoodResult(result, report, ioType, raw);
}

void AddExceptionColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
}

void CheckExceptionRow(TFraming framing)
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(int, status);
    QFETCH(QString, message);
    TChannelSlot slot;
    FillFramingSlot(slot, framing, 3, 0);
    QByteArray rx = Received(framing, slot, answer, withEcho);
    TParseRecorder report;

    const ParseResult result = ParseResponse(framing, slot, rx, report.ctx);

    CheckExceptionResult(result, report, status, message);
}

void AddSerialExceptionRows(const std::function<QByteArray(const QByteArray &hex)> &frame)
{
    QTest::newRow("illegal function") << frame("018301") << false << 2 << "Flow : ILLEGAL FUNCTION";
    QTest::newRow("illegal data address") << frame("018302") << false << 2 << "Flow : ILLEGAL DATA ADDRESS";
    QTest::newRow("illegal data value") << frame("018303") << false << 2 << "Flow : ILLEGAL DATA VALUE";
    QTest::newRow("acknowledge") << frame("018305") << false << 2 << "Flow : ACKNOWLEDGE";
    QTest::newRow("slave device busy") << frame("018306") << false << 2 << "Flow : SLAVE DEVICE BUSY";
    QTest::newRow("memory parity error") << frame("018308") << false << 2 << "Flow : MEMORY PARITY ERROR";
    QTest::newRow("code outside the table") << frame("018304") << false << 2 << QString();
    QTest::newRow("other function, acknowledge") << frame("018405") << false << 3 << "Flow : ACKNOWLEDGE";
    QTest::newRow("behind echo") << frame("018302") << true << 2 << "Flow : ILLEGAL DATA ADDRESS";
}

void AddRefusedColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
}

void CheckRefusedRow(TFraming framing)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    TChannelSlot slot;
    FillFramingSlot(slot, framing, function, ioType);
    TParseRecorder report;

    const ParseResult result = ParseResponse(framing, slot, answer, report.ctx);

    CheckRefusedResult(result, report, message);
    QVERIFY(!slot.WriteDone);
}

void AddSerialBadCheckRows(const std::function<QByteArray(const QByteArray &hex)> &badCheck)
{
    const QString checksum = QStringLiteral("Flow : CHECKSUM ERROR");
    QTest::newRow("coil answer, bad check") << 1 << 0 << badCheck("01010101") << checksum;
    QTest::newRow("one register, bad check") << 3 << 0 << badCheck("010302FFFE") << checksum;
    QTest::newRow("write echo, bad check") << 6 << 7 << badCheck("010600000064") << checksum;
    QTest::newRow("two registers, bad check") << 3 << 4 << badCheck("01030441200000") << checksum;
}

void AddUnusableLengthColumns()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QStringList>("messages");
}

void CheckUnusableLengthRow(TFraming framing)
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, rx);
    QFETCH(QStringList, messages);
    TChannelSlot slot;
    FillFramingSlot(slot, framing, 3, 0);
    slot.ChannelName = channel;
    TParseRecorder report;
    report.errorCount = 2;

    const ParseResult result = ParseResponse(framing, slot, rx, report.ctx);

    QCOMPARE(result.Status, 1);
    QCOMPARE(report.errorCount.load(), 2);
    QCOMPARE(report.messages, messages);
}

void AddWriteColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("withEcho");
    QTest::addColumn<bool>("doneBefore");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("done");
}

void CheckWriteRow(TFraming framing)
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, withEcho);
    QFETCH(bool, doneBefore);
    QFETCH(int, status);
    QFETCH(bool, done);
    TChannelSlot slot;
    FillFramingSlot(slot, framing, 6, 7);
    slot.ChannelName = QStringLiteral("WRITE");
    slot.Quantity = 100;
    slot.RequestCheck = MakeRequestCheck(slot, framing == TFraming::Ascii ? 1 : 0);
    slot.WriteDone = doneBefore;
    QByteArray rx = Received(framing, slot, answer, withEcho);
    TParseRecorder report;

    QCOMPARE(ParseResponse(framing, slot, rx, report.ctx).Status, status);
    QCOMPARE(slot.WriteDone.load(), done);
}

void AddPeerColumns()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("raw");
}

void CheckPeerRow(TFraming framing, const TModbusPeer &peer, int exceptionLength, TChannelSlot &slot,
                  const std::function<void(TChannelSlot &)> &adjust)
{
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, offset);
    QFETCH(int, status);
    QFETCH(uint, raw);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorText()));
    FillFramingSlot(slot, framing, function, ioType, offset);
    if (adjust)
        adjust(slot);
    const QByteArray request = BuildRequest(framing, slot);
    QByteArray rx = ExchangeWithPeer(peer.port(), request, status == 0 ? slot.ResponseLength : exceptionLength);
    TParseRecorder report;

    const ParseResult result = ParseResponse(framing, slot, rx, report.ctx);

    QCOMPARE(result.Status, status);
    QCOMPARE(result.Raw, uint32_t(raw));
}

void CheckAnyLengthStaysInsideFrame(TFraming framing, int maxLength, const QByteArray &fills, int highestStatus,
                                    const std::function<QByteArray(TChannelSlot &, int, char)> &makeRx)
{
    const int kinds[][2] = {{1, 0}, {3, 0}, {3, 1}, {3, 4}, {4, 6}, {6, 7}};
    for (const auto &kind : kinds) {
        for (int length = 0; length <= maxLength; ++length) {
            for (const char fill : fills) {
                TChannelSlot slot;
                FillFramingSlot(slot, framing, kind[0], kind[1]);
                QByteArray rx = makeRx ? makeRx(slot, length, fill) : QByteArray(length, fill);
                TParseRecorder report;
                const ParseResult result = ParseResponse(framing, slot, rx, report.ctx);
                QVERIFY(result.Status >= 0 && result.Status <= highestStatus);
                if (result.Status != 0)
                    QCOMPARE(result.Raw, 0u);
            }
        }
    }
}
