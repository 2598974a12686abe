/*
 * Polls a slave for edge values through a PortWorker and compares the text each channel shows with
 * a table. readCases() combines types, byte orders and bit patterns into cases, startPeer()
 * connects worker and slave over TCP or a pseudo-terminal pair, and pollBatch() turns cases into
 * channels and gathers their first texts from the shared report. For each row, init() makes a new
 * worker before the peer starts, and cleanup() takes everything down in reverse. Results are
 * matched by case name, so names must be unique within a batch.
 */
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <iterator>
#include <memory>

namespace {

using namespace PeerRegisterMap;

enum class PeerKind { LibmodbusTcp, LibmodbusRtu, PymodbusTcp, PymodbusRtu, PymodbusAscii };

// Both limits are string literals, so that "-" in front of them joins into one text. They spell
// out every digit because values are shown without an exponent.
#define FloatLargest "340282346638528859811704183484516925440"
#define DoubleLargest "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"

// What each edge pattern of PeerRegisterMap reads as with no decimals: as a
// signed number, an unsigned one and a float or double ("" for one register).
struct EdgeTexts {
    // The sign follows the width of the pattern: 0xFFFF is -1 as one register, while 0xFFFFFFFF is
    // -1 as two.
    const char *asSigned;
    const char *asUnsigned;
    // Rounded to a whole number: 0xBFC00000 is -1.5 and shows as -2, tiny values such as 0x1 show
    // as 0, and negative zero, 0x80000000, shows without its sign.
    const char *asFloat;
};

// Row i belongs to EdgePatterns[i], as expectedText() uses one index for both. A pattern that is
// added or moved there needs the same change here.
constexpr EdgeTexts Expected[] = {
        {"0", "0", ""}, // 0x0
        {"-1", "65535", ""}, // 0xFFFF
        {"-32768", "32768", ""}, // 0x8000
        {"32767", "32767", ""}, // 0x7FFF
        {"4660", "4660", ""}, // 0x1234
        {"0", "0", "0"}, // 0x0
        {"-1", "4294967295", "NAN"}, // 0xFFFFFFFF
        {"-2147483648", "2147483648", "0"}, // 0x80000000
        {"2147483647", "2147483647", "NAN"}, // 0x7FFFFFFF
        {"305419896", "305419896", "0"}, // 0x12345678
        {"2143289344", "2143289344", "NAN"}, // 0x7FC00000
        {"2139095040", "2139095040", "INF"}, // 0x7F800000
        {"-8388608", "4286578688", "-INF"}, // 0xFF800000
        {"1", "1", "0"}, // 0x1
        {"8388607", "8388607", "0"}, // 0x7FFFFF
        {"2139095039", "2139095039", FloatLargest}, // 0x7F7FFFFF
        {"-8388609", "4286578687", "-" FloatLargest}, // 0xFF7FFFFF
        {"-1077936128", "3217031168", "-2"}, // 0xBFC00000
        {"0", "0", "0"}, // 0x0
        {"-1", "18446744073709551615", "NAN"}, // 0xFFFFFFFFFFFFFFFF
        {"-9223372036854775808", "9223372036854775808", "0"}, // 0x8000000000000000
        {"9223372036854775807", "9223372036854775807", "NAN"}, // 0x7FFFFFFFFFFFFFFF
        {"81985529216486895", "81985529216486895", "0"}, // 0x123456789ABCDEF
        {"9221120237041090560", "9221120237041090560", "NAN"}, // 0x7FF8000000000000
        {"9218868437227405312", "9218868437227405312", "INF"}, // 0x7FF0000000000000
        {"-4503599627370496", "18442240474082181120", "-INF"}, // 0xFFF0000000000000
        {"1", "1", "0"}, // 0x1
        {"4503599627370495", "4503599627370495", "0"}, // 0xFFFFFFFFFFFFF
        {"9218868437227405311", "9218868437227405311", DoubleLargest}, // 0x7FEFFFFFFFFFFFFF
        {"-4503599627370497", "18442240474082181119", "-" DoubleLargest}, // 0xFFEFFFFFFFFFFFFF
        {"-4613937818241073152", "13832806255468478464", "-2"}, // 0xBFF8000000000000
};
// Stops the build when the tables differ in length. It does not compare their order, which the hex
// value beside each row helps to keep.
static_assert(std::size(Expected) == std::size(EdgePatterns));

// One channel of the table: how it reads, where, and the text it must show.
struct ReadCase {
    // Key under which pollBatch() stores the text, and the label in failure messages.
    QString name;
    ModbusFunction function;
    ValueType type;
    bool byteSwap;
    int offset;
    QString expected;
};

QString expectedText(ValueType type, int pattern)
{
    // The type only selects the column; its width was already matched to the pattern by
    // readCases().
    switch (numberKind(type)) {
    case NumberKind::Signed: return QString::fromLatin1(Expected[pattern].asSigned);
    case NumberKind::Unsigned: return QString::fromLatin1(Expected[pattern].asUnsigned);
    case NumberKind::Float: return QString::fromLatin1(Expected[pattern].asFloat);
    }
    return QString();
}

// Every stored type, in both byte orders, over every edge pattern of its
// width (the peer holds each in the type's word order), and a few discrete inputs.
QList<ReadCase> readCases()
{
    QList<ReadCase> cases;
    // Counts up until a number has no type, so the numbers must run without a gap from 0; a type
    // behind a gap would not be tested.
    for (int number = 0; const std::optional<ValueType> type = valueTypeFromNumber(number); ++number) {
        for (int pattern = 0; pattern < EdgePatternCount; ++pattern) {
            // A pattern is used only with types that take the same number of registers. This also
            // keeps names unique: 0x0 occurs in three widths, but a type number has one.
            if (EdgePatterns[pattern].words != registerCount(*type))
                continue;
            for (const bool swapped : {false, true}) {
                const QString name = QStringLiteral("IOType %1%2 0x%3")
                                         .arg(number)
                                         .arg(swapped ? QStringLiteral(" ByteSwap") : QString())
                                         .arg(EdgePatterns[pattern].bits, 0, 16);
                // The address depends on word order and byte order, because the peer stores a
                // separate copy for each. The expected text is therefore the same whether bytes
                // are swapped or not.
                cases.append({name, ModbusFunction::ReadHoldingRegisters, *type, swapped,
                              edgeAddress(pattern, isLowWordFirst(*type), swapped), expectedText(*type, pattern)});
            }
        }
    }
    // A discrete input is a single bit, so the channel shows 1 or 0, and the type given here
    // matches a plain one-register channel.
    for (int input = 0; input < 8; ++input)
        cases.append({QStringLiteral("discrete input %1").arg(input), ModbusFunction::ReadDiscreteInputs,
                      ValueType::S16, false, input, discreteInput(input) ? QStringLiteral("1") : QStringLiteral("0")});
    cases.append({QStringLiteral("input registers, F32"), ModbusFunction::ReadInputRegisters, ValueType::F32, false,
                  InputF32, QStringLiteral("-2")});
    return cases;
}

constexpr int BatchSize = 200; // channels polled at once, within a port's 247 slots

} // namespace

// Lets QTest::addColumn and QFETCH carry the enum inside a QVariant. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PeerKind)

// Each value type, word order and byte order against independent slaves over
// Modbus TCP and a serial line: the text a channel shows for edge values.
class TestValueTypes : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void edgeValuesReadAsTheirTexts_data();
    void edgeValuesReadAsTheirTexts();

private:
    void startPeer(PeerKind kind, const PeerOptions &options);
    // Polls the cases at once from slot 0 on; the first text each delivered, by case name.
    QHash<QString, QString> pollBatch(const QList<ReadCase> &batch);

    // One directory for all rows; it is removed together with the test object.
    QTemporaryDir logs;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    // Declared last, so it is destroyed first, while the report it points to still exists.
    std::unique_ptr<PortWorker> thread;
};

void TestValueTypes::init()
{
    report.clear();
    // A new worker for each row keeps port settings and channel slots of the previous transport
    // out of the next one.
    thread = std::make_unique<PortWorker>(&report);
    thread->setChannelCountSource(names.countSource());
}

void TestValueTypes::cleanup()
{
    // The worker goes first because it uses the connection, then the peer at the far end, and last
    // the line that joined them.
    thread.reset();
    peer.reset();
    line.reset();
}

void TestValueTypes::startPeer(PeerKind kind, const PeerOptions &options)
{
    constexpr int Baud = 115200;
    const bool serial = kind == PeerKind::LibmodbusRtu || kind == PeerKind::PymodbusRtu || kind == PeerKind::PymodbusAscii;
    if (serial) {
        // The pair must exist before the peer starts, since the peer opens one end by name and the
        // worker later gets the other.
        line = std::make_unique<PtyPair>();
        QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    }
    switch (kind) {
    case PeerKind::LibmodbusTcp: peer = ModbusPeer::startLibmodbusTcp(options); break;
    case PeerKind::PymodbusTcp: peer = ModbusPeer::startPymodbusTcp(PeerFramer::Socket, options); break;
    case PeerKind::LibmodbusRtu: peer = ModbusPeer::startLibmodbusRtu(line->endB(), options, Baud); break;
    case PeerKind::PymodbusRtu:
        peer = ModbusPeer::startPymodbusSerial(PeerFramer::Rtu, line->endB(), options, Baud);
        break;
    case PeerKind::PymodbusAscii:
        peer = ModbusPeer::startPymodbusSerial(PeerFramer::Ascii, line->endB(), options, Baud);
        break;
    }
    // On failure this leaves only startPeer(), before the worker is set up; the caller checks for
    // it.
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    if (serial) {
        thread->setCommType(CommType::Serial);
        // Framing and baud rate must equal those the peer was started with, or neither side
        // understands the other.
        thread->setProtocol(kind == PeerKind::PymodbusAscii ? SerialProtocol::Ascii : SerialProtocol::Rtu);
        thread->setPortName(line->endA());
        thread->setBaudRate(Baud);
    } else {
        thread->setCommType(CommType::ModbusTcp);
        thread->setProtocol(SerialProtocol::Rtu);
        thread->createSocket();
        // The port is asked from the running peer, so this can only happen after the check that it
        // is ready.
        thread->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    }
}

QHash<QString, QString> TestValueTypes::pollBatch(const QList<ReadCase> &batch)
{
    // Batches reuse the names c0, c1 and so on, so values left from the last batch would be taken
    // for results of this one.
    report.clear();
    QStringList channelNames;
    for (qsizetype i = 0; i < batch.size(); ++i)
        channelNames << QStringLiteral("c%1").arg(i);
    names.assign(channelNames);
    for (qsizetype i = 0; i < batch.size(); ++i) {
        TestChannel channel;
        channel.name = channelNames[i];
        channel.function = batch[i].function;
        channel.ioType = batch[i].type;
        channel.byteSwap = batch[i].byteSwap;
        channel.offset = batch[i].offset;
        // Index 0 means no decimals, the form in which the Expected table is written.
        channel.decimalsIndex = 0;
        channel.readInterval = 1000;
        channel.directory = logs.path();
        startTestChannel(*thread, int(i), channel);
    }
    thread->runningChannels = int(batch.size());

    QHash<QString, QString> texts;
    const auto collect = [&] {
        for (const QString &value : report.values()) {
            // Takes "c12=-1" apart: the equals sign is at 3, "c12" without its first letter gives
            // index 12, and the text is "-1".
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            const int index = value.left(equals).mid(1).toInt();
            // The whole report is read again on each call and channels keep polling, so only the
            // first text of a case is kept.
            if (!texts.contains(batch[index].name))
                texts.insert(batch[index].name, value.mid(equals + 1));
        }
        // Done once every case has a text. Two cases with one name would never reach this size and
        // would wait for the full minute.
        return texts.size() == batch.size();
    };
    // With no port the result stays empty, and the caller then lists each case as having no value.
    if (!thread->openPort())
        return texts;
    (void)QTest::qWaitFor(collect, 60000); // what is missing is told by the caller
    thread->closePort();
    // Switches the slots off so that a shorter next batch does not leave old channels active
    // behind its own.
    for (qsizetype i = 0; i < batch.size(); ++i)
        thread->channelSlot(int(i)).active.store(false, std::memory_order_release);
    return texts;
}

void TestValueTypes::edgeValuesReadAsTheirTexts_data()
{
    QTest::addColumn<PeerKind>("kind");
    QTest::addColumn<bool>("combined");
    QTest::newRow("Modbus TCP, libmodbus") << PeerKind::LibmodbusTcp << false;
    QTest::newRow("Modbus TCP, pymodbus") << PeerKind::PymodbusTcp << false;
    QTest::newRow("serial RTU, libmodbus") << PeerKind::LibmodbusRtu << false;
    QTest::newRow("serial RTU, pymodbus") << PeerKind::PymodbusRtu << false;
    QTest::newRow("serial ASCII, pymodbus") << PeerKind::PymodbusAscii << false;
    // Neighbouring channels share requests; each takes its registers from the combined answer.
    QTest::newRow("Modbus TCP, libmodbus, combined reads") << PeerKind::LibmodbusTcp << true;
    QTest::newRow("serial RTU, pymodbus, combined reads") << PeerKind::PymodbusRtu << true;
}

void TestValueTypes::edgeValuesReadAsTheirTexts()
{
    QFETCH(PeerKind, kind);
    QFETCH(bool, combined);
    PeerOptions options;
    // The peer's request log is read only for the combined rows, so only they ask for it.
    options.log = combined;
    startPeer(kind, options);
    if (QTest::currentTestFailed())
        return;
    thread->setCombining(combined);

    const QList<ReadCase> cases = readCases();
    QStringList wrong;
    // Slots are limited, so the cases go in slices; mid() shortens the last one to what is left.
    for (qsizetype first = 0; first < cases.size(); first += BatchSize) {
        const QList<ReadCase> batch = cases.mid(first, BatchSize);
        const QHash<QString, QString> texts = pollBatch(batch);
        for (const ReadCase &c : batch) {
            // A channel that never answered gets a text no case expects, so it is listed as wrong
            // and not passed over.
            const QString text = texts.value(c.name, QStringLiteral("(no value)"));
            if (text != c.expected)
                wrong << QStringLiteral("%1 at %2: \"%3\", not \"%4\"").arg(c.name).arg(c.offset).arg(text, c.expected);
        }
    }
    // Mismatches are collected over all batches first, so one run shows every wrong value.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    if (combined) {
        // Requests of more registers than one value takes: the reads were combined.
        const QRegularExpression longRead(QStringLiteral("^fc=3 addr=\\d+ count=(\\d+)$"));
        bool sawCombined = false;
        for (const QString &request : peer->requestLog()) {
            const QRegularExpressionMatch match = longRead.match(request);
            // The widest value takes 4 registers, so a read of 5 or more must serve several
            // channels. Without this check the row would also pass if combining did nothing.
            sawCombined = sawCombined || (match.hasMatch() && match.captured(1).toInt() > 4);
        }
        QVERIFY(sawCombined);
    }
    QVERIFY(report.messages().filter(QStringLiteral("ERROR")).isEmpty());
}

QTEST_GUILESS_MAIN(TestValueTypes)
#include "tst_valuetypes.moc"
