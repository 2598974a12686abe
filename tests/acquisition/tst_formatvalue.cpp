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
    void scaled_data();
    void scaled();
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
    // Scale 1 and offset 0 change nothing, not even the integers' implied decimal point.
    const Sample unscaled = scaledSample(46000.25, raw, valueTypeOf(ioType), decimalsIndex, ValueScaling{}, separator);
    QCOMPARE(unscaled.text, sample.text);
    QCOMPARE(std::bit_cast<quint64>(unscaled.value), std::bit_cast<quint64>(sample.value));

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

void TestFormatValue::scaled_data()
{
    QTest::addColumn<uint>("raw");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("decimalsIndex");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("expected");

    // 0 to 32768 counts for 0 to 20 bar.
    const double barPerCount = 20.0 / 32768;
    QTest::newRow("raw 16384 is 10.00 bar") << 16384u << 1 << 2 << barPerCount << 0.0 << "10.00";
    QTest::newRow("the decimals are the index's, no implied point") << 16384u << 1 << 4 << barPerCount << 0.0
                                                                     << "10.0000";
    QTest::newRow("index 0, whole bar") << 16384u << 1 << 0 << barPerCount << 0.0 << "10";
    QTest::newRow("index 6") << 1u << 1 << 6 << barPerCount << 0.0 << "0.000610";
    QTest::newRow("index outside the list as 0") << 16384u << 1 << -1 << barPerCount << 0.0 << "10";
    // A 4-20 mA input of 0 to 27648 counts for -50 to 150 degrees.
    QTest::newRow("offset alone") << 100u << 1 << 1 << 1.0 << -40.0 << "60.0";
    QTest::newRow("4-20 mA low end") << 0u << 1 << 1 << 200.0 / 27648 << -50.0 << "-50.0";
    QTest::newRow("4-20 mA top end") << 27648u << 1 << 1 << 200.0 / 27648 << -50.0 << "150.0";
    QTest::newRow("S16 -1 scaled") << 0xFFFFu << 0 << 1 << 0.5 << 0.0 << "-0.5";
    QTest::newRow("S16 lowest times -1") << 0x8000u << 0 << 0 << -1.0 << 0.0 << "32768";
    QTest::newRow("negative scale") << 10u << 1 << 2 << -0.25 << 0.0 << "-2.50";
    QTest::newRow("rounds to no minus zero") << 1u << 1 << 1 << -0.01 << 0.0 << "0.0";
    QTest::newRow("halves round away from zero") << 5u << 1 << 0 << 0.5 << 0.0 << "3";
    QTest::newRow("UL32 all bits") << 0xFFFFFFFFu << 3 << 0 << 2.0 << 0.0 << "8589934590";
    QTest::newRow("L32 lowest") << 0x80000000u << 2 << 0 << 1.0 << 1.0 << "-2147483647";
    QTest::newRow("RL32 words swapped") << 0xFFFF0001u << 6 << 1 << 1.0 << 0.5 << "-65534.5";
    QTest::newRow("F32 1.5 times 2") << 0x3FC00000u << 4 << 3 << 2.0 << 0.0 << "3.000";
    QTest::newRow("F32 one tenth plus one") << 0x3DCCCCCDu << 4 << 6 << 1.0 << 1.0 << "1.100000";
    QTest::newRow("F32 NaN stays NAN") << 0x7FC00000u << 4 << 2 << 2.0 << 1.0 << "NAN";
    QTest::newRow("F32 infinity stays INF") << 0x7F800000u << 4 << 2 << 2.0 << 1.0 << "INF";
    QTest::newRow("F32 infinity, negative scale") << 0x7F800000u << 4 << 2 << -2.0 << 0.0 << "-INF";
    QTest::newRow("F32 largest times 10 stays finite") << 0x7F7FFFFFu << 4 << 0 << 10.0 << 0.0
                                                       << "3402823466385288598117041834845169254400";
}

// The value is the very double its text reads as.
void TestFormatValue::scaled()
{
    QFETCH(uint, raw);
    QFETCH(int, ioType);
    QFETCH(int, decimalsIndex);
    QFETCH(double, scale);
    QFETCH(double, offset);
    QFETCH(QString, expected);
    const ValueScaling scaling{scale, offset, QStringLiteral("bar")};
    for (const QChar separator : {QChar('.'), QChar(',')}) {
        const Sample sample = scaledSample(46000.5, raw, valueTypeOf(ioType), decimalsIndex, scaling, separator);
        QCOMPARE(sample.text, QString(expected).replace(QLatin1Char('.'), separator));
        QCOMPARE(sample.time, 46000.5);
        bool isNumber = false;
        const double read = expected.toDouble(&isNumber);
        if (!isNumber || std::isnan(read))
            QVERIFY(isNumber ? std::isnan(sample.value) : std::isnan(sample.value) || std::isinf(sample.value));
        else
            QCOMPARE(std::bit_cast<quint64>(sample.value), std::bit_cast<quint64>(read));
    }
}

QTEST_GUILESS_MAIN(TestFormatValue)
#include "tst_formatvalue.moc"
