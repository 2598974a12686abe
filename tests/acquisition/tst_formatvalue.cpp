#include "acquisition/modbus/FormatValue.h"
#include "tests/acquisition/support/FramingSlot.h"

#include <QTest>

#include <bit>
#include <cmath>

class TestFormatValue : public QObject {
    Q_OBJECT

private slots:
    void sample_data();
    void sample();
    void registerPair_data();
    void registerPair();
};

void TestFormatValue::sample_data()
{
    QTest::addColumn<uint>("raw");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("decimalsIndex");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char *name;
        uint32_t raw;
        int ioType;
        int decimalsIndex;
        const char *expected; // written with '.', checked with each separator
    };
    const Case cases[] = {
        {"S16 -2, index 0", 0xFFFE, 0, 0, "-2"},
        {"S16 -2, index 1", 0xFFFE, 0, 1, "-0.2"},
        {"S16 -2, index 2", 0xFFFE, 0, 2, "-0.02"},
        {"S16 -2, index 3", 0xFFFE, 0, 3, "-0.002"},
        {"S16 -2, index 4", 0xFFFE, 0, 4, "-0.0002"},
        {"S16 -2, index 5 is unscaled", 0xFFFE, 0, 5, "-2"},
        {"S16 -2, index 6 is unscaled", 0xFFFE, 0, 6, "-2"},
        {"S16 ignores the upper word", 0xABCD00EB, 0, 1, "23.5"},
        {"S16 lowest", 0x8000, 0, 4, "-3.2768"},
        {"U16 65534", 0xFFFE, 1, 0, "65534"},
        {"U16 655.34", 0xFFFE, 1, 2, "655.34"},
        {"U16 zero, two decimals", 0, 1, 2, "0.00"},
        {"U16 below one", 5, 1, 1, "0.5"},
        {"UL32 all bits", 0xFFFFFFFF, 3, 0, "4294967295"},
        {"UL32 all bits, index 4", 0xFFFFFFFF, 3, 4, "429496.7295"},
        {"L32 all bits", 0xFFFFFFFF, 2, 0, "-1"},
        {"L32 -1, index 3", 0xFFFFFFFF, 2, 3, "-0.001"},
        {"L32 lowest", 0x80000000, 2, 0, "-2147483648"},
        {"RL32 from 00 01 FF FF", 0xFFFF0001, 6, 0, "-65535"},
        {"RUL32 same bits", 0xFFFF0001, 5, 0, "4294901761"},
        {"F32 ten, index 0", 0x41200000, 4, 0, "10"},
        {"F32 ten, index 2", 0x41200000, 4, 2, "10.00"},
        {"F32 ten, index 6", 0x41200000, 4, 6, "10.000000"},
        {"F32 one tenth, index 6", 0x3DCCCCCD, 4, 6, "0.100000"},
        {"F32 1.5 rounds up", 0x3FC00000, 4, 0, "2"},
        {"F32 2.5 rounds away from zero", 0x40200000, 4, 0, "3"},
        {"F32 -2.25, index 1", 0xC0100000, 4, 1, "-2.3"},
        {"F32 -2.25, index 3", 0xC0100000, 4, 3, "-2.250"},
        {"F32 tiny negative rounds to zero", 0xBA83126F, 4, 2, "0.00"},
        {"F32 largest", 0x7F7FFFFF, 4, 0, "340282346638528859811704183484516925440"},
        {"F32 not a number", 0x7FC00000, 4, 2, "NAN"},
        {"F32 infinity", 0x7F800000, 4, 2, "INF"},
        {"F32 minus infinity", 0xFF800000, 4, 2, "-INF"},
        {"F32 index -1 as index 0", 0x41200000, 4, -1, "10"},
        {"F32 index 7 as index 0", 0x3FC00000, 4, 7, "2"},
        {"S16 index -1 is unscaled", 0xFFFE, 0, -1, "-2"},
        {"coil on", 1, 0, 0, "1"},
        {"register write has no text", 0x64, 7, 0, ""},
    };
    for (const QChar separator : {QChar('.'), QChar(',')}) {
        for (const Case &c : cases) {
            QTest::addRow("%s [%c]", c.name, char(separator.unicode()))
                << uint(c.raw) << c.ioType << c.decimalsIndex << separator
                << QString::fromLatin1(c.expected).replace(QLatin1Char('.'), separator);
        }
    }
}

// The value is the very double its text reads as (a text that is none, NaN), and
// +0 where the text shows no sign.
void TestFormatValue::sample()
{
    QFETCH(uint, raw);
    QFETCH(int, ioType);
    QFETCH(int, decimalsIndex);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    const Sample sample = decodeSample(46000.25, raw, valueTypeOf(ioType), decimalsIndex, separator);
    QCOMPARE(sample.text, expected);
    QCOMPARE(sample.time, 46000.25);

    bool isNumber = false;
    const double read = QString(expected).replace(separator, QLatin1Char('.')).toDouble(&isNumber);
    if (!isNumber || std::isnan(read))
        QVERIFY(std::isnan(sample.value));
    else
        QCOMPARE(std::bit_cast<quint64>(sample.value), std::bit_cast<quint64>(read));
}

void TestFormatValue::registerPair_data()
{
    QTest::addColumn<int>("ioType");
    QTest::addColumn<uint>("raw");
    QTest::newRow("L32") << 2 << 0x12345678u;
    QTest::newRow("UL32") << 3 << 0x12345678u;
    QTest::newRow("F32") << 4 << 0x12345678u;
    QTest::newRow("RUL32") << 5 << 0x56781234u;
    QTest::newRow("RL32") << 6 << 0x56781234u;
}

void TestFormatValue::registerPair()
{
    QFETCH(int, ioType);
    QFETCH(uint, raw);
    QCOMPARE(registerPairRaw(valueTypeOf(ioType), 0x12, 0x34, 0x56, 0x78), uint32_t(raw));
}

QTEST_GUILESS_MAIN(TestFormatValue)
#include "tst_formatvalue.moc"
