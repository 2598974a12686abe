// How busy a serial line is: the characters of requests and answers at the line's
// bits per character and baud rate, as a share of the time between two snapshots.
#include "acquisition/statistics/LineTiming.h"
#include "acquisition/statistics/PortStatistics.h"
#include "acquisition/statistics/StatisticsFigures.h"

#include <QTest>

Q_DECLARE_METATYPE(SerialSettings)

namespace {

constexpr int64_t Second = 1'000'000; // µs

SerialSettings line(uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits)
{
    SerialSettings settings;
    settings.baudRate = baud;
    settings.byteSize = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    return settings;
}

// A read of one holding register as RTU: 8 bytes out, 7 back.
const QByteArray ReadRequest = QByteArray::fromHex("010300000001840a");
const QByteArray ReadAnswer = QByteArray::fromHex("010302000a3843");

} // namespace

class TestLineBusy : public QObject {
    Q_OBJECT

private slots:
    void bitsPerCharacter_data();
    void bitsPerCharacter();
    void busyShareOfTheLine_data();
    void busyShareOfTheLine();
    void writeAnswerRepeatingTheRequestCounts();
    void networkPortHasNoLineFigure();
    void ratesCoverTheTimeSinceTheLastRound();
};

void TestLineBusy::bitsPerCharacter_data()
{
    QTest::addColumn<SerialSettings>("settings");
    QTest::addColumn<double>("bits");
    QTest::newRow("8N1") << line(9600, 8, 0, 0) << 10.0;
    QTest::newRow("8E1") << line(9600, 8, 2, 0) << 11.0;
    QTest::newRow("8O2") << line(9600, 8, 1, 2) << 12.0;
    QTest::newRow("8N2") << line(9600, 8, 0, 2) << 11.0;
    QTest::newRow("7E1") << line(9600, 7, 2, 0) << 10.0;
    QTest::newRow("7 mark 1") << line(9600, 7, 3, 0) << 10.0;
    QTest::newRow("5N1.5") << line(9600, 5, 0, 1) << 7.5;
    // One and a half with eight data bits opens with one stop bit.
    QTest::newRow("8N, one and a half asked") << line(9600, 8, 0, 1) << 10.0;
}

void TestLineBusy::bitsPerCharacter()
{
    QFETCH(SerialSettings, settings);
    QFETCH(double, bits);
    QCOMPARE(::bitsPerCharacter(settings), bits);
    // 1000 characters at the baud rate.
    QCOMPARE(wireNanoseconds(settings, 1000), uint64_t(std::llround(1000 * bits * 1e9 / settings.baudRate)));
}

void TestLineBusy::busyShareOfTheLine_data()
{
    QTest::addColumn<SerialSettings>("settings");
    QTest::addColumn<int>("exchanges"); // in one second, 15 characters each
    QTest::addColumn<double>("busyPercent");
    // 15 characters x 10 bits / 9600 baud = 15.625 ms per read.
    QTest::newRow("9600 8N1, 20 reads") << line(9600, 8, 0, 0) << 20 << 31.25;
    // 11 bits: 17.1875 ms per read.
    QTest::newRow("9600 8E1, 20 reads") << line(9600, 8, 2, 0) << 20 << 34.375;
    QTest::newRow("19200 8N1, 64 reads") << line(19200, 8, 0, 0) << 64 << 50.0;
    QTest::newRow("115200 8N1, 100 reads") << line(115200, 8, 0, 0) << 100 << 100.0 * (100 * 150) / 115200;
    QTest::newRow("idle") << line(9600, 8, 0, 0) << 0 << 0.0;
}

void TestLineBusy::busyShareOfTheLine()
{
    QFETCH(SerialSettings, settings);
    QFETCH(int, exchanges);
    QFETCH(double, busyPercent);
    PortStatistics statistics(0);
    statistics.setSerialLine(settings);
    const PortStatistics::Snapshot before = statistics.snapshot(5 * Second);
    for (int i = 0; i < exchanges; ++i)
        statistics.noteExchange(1, ReadRequest, ReadAnswer, ParseStatus::Good, 20000);
    const PortStatistics::Snapshot after = statistics.snapshot(6 * Second);

    const PortFigures figures = portFigures(QStringLiteral("COM1"), after, &before);
    QVERIFY(figures.serialLine);
    QCOMPARE(figures.total.requestsPerSecond, double(exchanges));
    QVERIFY(figures.total.lineBusyPercent.has_value());
    QVERIFY2(std::abs(*figures.total.lineBusyPercent - busyPercent) < 1e-4,
             qPrintable(QString::number(*figures.total.lineBusyPercent)));
}

void TestLineBusy::writeAnswerRepeatingTheRequestCounts()
{
    // The answer to a register write repeats the request: both went over the wire.
    const QByteArray write = QByteArray::fromHex("01060005004d59fe");
    PortStatistics statistics(0);
    statistics.setSerialLine(line(9600, 8, 0, 0));
    statistics.noteExchange(1, write, write, ParseStatus::Good, 20000);
    const PortStatistics::Snapshot shot = statistics.snapshot(Second);
    QCOMPARE(shot.total().wireNanoseconds, wireNanoseconds(line(9600, 8, 0, 0), 16));
}

void TestLineBusy::networkPortHasNoLineFigure()
{
    PortStatistics statistics(0);
    statistics.setSerialLine(std::nullopt);
    statistics.noteExchange(1, ReadRequest, ReadAnswer, ParseStatus::Good, 300);
    const PortFigures figures = portFigures(QStringLiteral("127.0.0.1:502"), statistics.snapshot(Second), nullptr);
    QVERIFY(!figures.serialLine);
    QVERIFY(!figures.total.lineBusyPercent);
    QCOMPARE(figures.total.requestsPerSecond, 1.0);
}

void TestLineBusy::ratesCoverTheTimeSinceTheLastRound()
{
    PortStatistics statistics(0);
    statistics.setSerialLine(line(9600, 8, 0, 0));
    for (int i = 0; i < 40; ++i)
        statistics.noteExchange(1, ReadRequest, ReadAnswer, ParseStatus::Good, 20000);
    // No earlier round: the rate since counting began (4 s).
    const PortStatistics::Snapshot first = statistics.snapshot(4 * Second);
    QCOMPARE(portFigures(QStringLiteral("COM1"), first, nullptr).total.requestsPerSecond, 10.0);

    for (int i = 0; i < 5; ++i)
        statistics.noteExchange(2, ReadRequest, QByteArray(), ParseStatus::NoAnswer, 0);
    const PortStatistics::Snapshot second = statistics.snapshot(5 * Second);
    const PortFigures figures = portFigures(QStringLiteral("COM1"), second, &first);
    QCOMPARE(figures.total.requestsPerSecond, 5.0);
    QCOMPARE(figures.total.requests, uint64_t(45));
    QCOMPARE(figures.slaves.size(), 2);
    QCOMPARE(figures.slaves.at(0).figures.requestsPerSecond, 0.0);
    QCOMPARE(figures.slaves.at(1).figures.requestsPerSecond, 5.0);
    QCOMPARE(figures.slaves.at(1).figures.timeOuts, uint64_t(5));
    // A time-out keeps only its request on the wire: 8 characters x 5 = 41.67 ms of the second.
    QVERIFY(std::abs(*figures.slaves.at(1).figures.lineBusyPercent - 100.0 * 5 * 8 * 10 / 9600) < 1e-6);

    // A reset between two rounds: the rates start again from the reset.
    statistics.reset(5 * Second);
    statistics.noteExchange(1, ReadRequest, ReadAnswer, ParseStatus::Good, 20000);
    const PortStatistics::Snapshot third = statistics.snapshot(7 * Second);
    const PortFigures afterReset = portFigures(QStringLiteral("COM1"), third, &second);
    QCOMPARE(afterReset.total.requests, uint64_t(1));
    QCOMPARE(afterReset.total.requestsPerSecond, 0.5);
    QCOMPARE(afterReset.countedSeconds, 2.0);
}

QTEST_GUILESS_MAIN(TestLineBusy)
#include "tst_linebusy.moc"
