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
    void registers_data();
    void registers();
    void scaled_data();
    void scaled();
};

void TestFormatValue::sample_data()
{
    QTest::addColumn<quint64>("raw");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("decimalsIndex");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char *name;
        uint64_t raw;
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
        {"RF32 reads as F32", 0x3FC00000, 10, 1, "1.5"},
        {"F32 smallest denormal", 0x00000001, 4, 6, "0.000000"},
        {"F32 largest denormal", 0x007FFFFF, 4, 0, "0"},
        {"F32 negative zero", 0x80000000, 4, 2, "0.00"},
        {"L64 zero", 0, 7, 0, "0"},
        {"L64 all bits", 0xFFFFFFFFFFFFFFFF, 7, 0, "-1"},
        {"L64 lowest", 0x8000000000000000, 7, 0, "-9223372036854775808"},
        {"L64 highest", 0x7FFFFFFFFFFFFFFF, 7, 0, "9223372036854775807"},
        {"L64 highest, index 4", 0x7FFFFFFFFFFFFFFF, 7, 4, "922337203685477.5807"},
        {"L64 lowest, index 1", 0x8000000000000000, 7, 1, "-922337203685477580.8"},
        {"L64 past the doubles' integers", 0x0020000000000001, 7, 0, "9007199254740993"},
        {"RL64 reads as L64", 0xFFFFFFFFFFFFFFFE, 11, 0, "-2"},
        {"UL64 all bits", 0xFFFFFFFFFFFFFFFF, 8, 0, "18446744073709551615"},
        {"UL64 all bits, index 2", 0xFFFFFFFFFFFFFFFF, 8, 2, "184467440737095516.15"},
        {"UL64 index 5 is unscaled", 0x0123456789ABCDEF, 8, 5, "81985529216486895"},
        {"RUL64 reads as UL64", 0x8000000000000000, 12, 0, "9223372036854775808"},
        {"F64 ten, index 2", 0x4024000000000000, 9, 2, "10.00"},
        {"F64 one tenth, index 6", 0x3FB999999999999A, 9, 6, "0.100000"},
        {"F64 2.5 rounds away from zero", 0x4004000000000000, 9, 0, "3"},
        {"F64 -2.5 rounds away from zero", 0xC004000000000000, 9, 0, "-3"},
        {"F64 0.125 is a true half", 0x3FC0000000000000, 9, 2, "0.13"},
        {"F64 just below a half stays below", 0x408E253D70A3D70A, 9, 2, "964.65"},
        {"F64 0.9999996 carries into the whole part", 0x3FEFFFFF29406B2A, 9, 6, "1.000000"},
        {"F64 -1, index 3", 0xBFF0000000000000, 9, 3, "-1.000"},
        {"F64 smallest denormal", 0x0000000000000001, 9, 6, "0.000000"},
        {"F64 negative denormal shows no sign", 0x8000000000000001, 9, 6, "0.000000"},
        {"F64 largest denormal", 0x000FFFFFFFFFFFFF, 9, 0, "0"},
        {"F64 negative zero", 0x8000000000000000, 9, 1, "0.0"},
        {"F64 2^53, a whole number", 0x4340000000000000, 9, 2, "9007199254740992.00"},
        {"F64 largest", 0x7FEFFFFFFFFFFFFF, 9, 0, "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
        {"F64 lowest, index 1", 0xFFEFFFFFFFFFFFFF, 9, 1, "-179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0"},
        {"F64 not a number", 0x7FF8000000000000, 9, 2, "NAN"},
        {"F64 not a number, sign set", 0xFFF8000000000001, 9, 2, "NAN"},
        {"F64 infinity", 0x7FF0000000000000, 9, 2, "INF"},
        {"F64 minus infinity", 0xFFF0000000000000, 9, 2, "-INF"},
        {"RF64 reads as F64", 0x3FF8000000000000, 13, 1, "1.5"},
        {"S16 ignores the upper words", 0xFFFFFFFF000000EB, 0, 0, "235"},
        {"UL32 ignores the upper words", 0x1234567800000001, 3, 0, "1"},
        {"F32 ignores the upper words", 0xFFFFFFFF3FC00000, 4, 1, "1.5"},
        {"register write has no text", 0x64, WriteTypeColumn, 0, ""},
    };
    for (const QChar separator : {QChar('.'), QChar(',')}) {
        for (const Case &c : cases) {
            QTest::addRow("%s [%c]", c.name, char(separator.unicode()))
                << quint64(c.raw) << c.ioType << c.decimalsIndex << separator
                << QString::fromLatin1(c.expected).replace(QLatin1Char('.'), separator);
        }
    }
}

// The value is the very double its text reads as (a text that is none, NaN), and
// +0 where the text shows no sign.
void TestFormatValue::sample()
{
    QFETCH(quint64, raw);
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

void TestFormatValue::registers_data()
{
    QTest::addColumn<int>("ioType");
    QTest::addColumn<bool>("byteSwap");
    QTest::addColumn<quint64>("raw");
    // Arrival order 12 34 56 78 9A BC DE F0; a type takes the bytes it needs.
    QTest::newRow("S16") << 0 << false << quint64(0x1234);
    QTest::newRow("U16, bytes swapped") << 1 << true << quint64(0x3412);
    QTest::newRow("L32 (ABCD)") << 2 << false << quint64(0x12345678);
    QTest::newRow("UL32") << 3 << false << quint64(0x12345678);
    QTest::newRow("F32") << 4 << false << quint64(0x12345678);
    QTest::newRow("F32, bytes swapped (BADC)") << 4 << true << quint64(0x34127856);
    QTest::newRow("RUL32 (CDAB)") << 5 << false << quint64(0x56781234);
    QTest::newRow("RL32") << 6 << false << quint64(0x56781234);
    QTest::newRow("RF32") << 10 << false << quint64(0x56781234);
    QTest::newRow("RF32, bytes swapped (DCBA)") << 10 << true << quint64(0x78563412);
    QTest::newRow("L64") << 7 << false << quint64(0x123456789ABCDEF0);
    QTest::newRow("UL64") << 8 << false << quint64(0x123456789ABCDEF0);
    QTest::newRow("F64") << 9 << false << quint64(0x123456789ABCDEF0);
    QTest::newRow("F64, bytes swapped") << 9 << true << quint64(0x34127856BC9AF0DE);
    QTest::newRow("RL64") << 11 << false << quint64(0xDEF09ABC56781234);
    QTest::newRow("RUL64") << 12 << false << quint64(0xDEF09ABC56781234);
    QTest::newRow("RF64") << 13 << false << quint64(0xDEF09ABC56781234);
    QTest::newRow("RF64, bytes swapped (all bytes reversed)") << 13 << true << quint64(0xF0DEBC9A78563412);
}

void TestFormatValue::registers()
{
    QFETCH(int, ioType);
    QFETCH(bool, byteSwap);
    QFETCH(quint64, raw);
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    QCOMPARE(quint64(registersRaw(valueTypeOf(ioType), byteSwap, data)), raw);
    // A write sends the registers that read back as raw.
    QByteArray sent;
    for (const uint16_t word : registersOfRaw(valueTypeOf(ioType), byteSwap, raw))
        sent.append(char(word >> 8)).append(char(word & 0xFF));
    QCOMPARE(sent.toHex(), QByteArray(reinterpret_cast<const char *>(data), sent.size()).toHex());
}

void TestFormatValue::scaled_data()
{
    QTest::addColumn<quint64>("raw");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("decimalsIndex");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("expected");

    // 0 to 32768 counts for 0 to 20 bar.
    const double barPerCount = 20.0 / 32768;
    QTest::newRow("raw 16384 is 10.00 bar") << quint64(16384) << 1 << 2 << barPerCount << 0.0 << "10.00";
    QTest::newRow("the decimals are the index's, no implied point") << quint64(16384) << 1 << 4 << barPerCount << 0.0
                                                                     << "10.0000";
    QTest::newRow("index 0, whole bar") << quint64(16384) << 1 << 0 << barPerCount << 0.0 << "10";
    QTest::newRow("index 6") << quint64(1) << 1 << 6 << barPerCount << 0.0 << "0.000610";
    QTest::newRow("index outside the list as 0") << quint64(16384) << 1 << -1 << barPerCount << 0.0 << "10";
    // A 4-20 mA input of 0 to 27648 counts for -50 to 150 degrees.
    QTest::newRow("offset alone") << quint64(100) << 1 << 1 << 1.0 << -40.0 << "60.0";
    QTest::newRow("4-20 mA low end") << quint64(0) << 1 << 1 << 200.0 / 27648 << -50.0 << "-50.0";
    QTest::newRow("4-20 mA top end") << quint64(27648) << 1 << 1 << 200.0 / 27648 << -50.0 << "150.0";
    QTest::newRow("S16 -1 scaled") << quint64(0xFFFF) << 0 << 1 << 0.5 << 0.0 << "-0.5";
    QTest::newRow("S16 lowest times -1") << quint64(0x8000) << 0 << 0 << -1.0 << 0.0 << "32768";
    QTest::newRow("negative scale") << quint64(10) << 1 << 2 << -0.25 << 0.0 << "-2.50";
    QTest::newRow("rounds to no minus zero") << quint64(1) << 1 << 1 << -0.01 << 0.0 << "0.0";
    QTest::newRow("halves round away from zero") << quint64(5) << 1 << 0 << 0.5 << 0.0 << "3";
    QTest::newRow("UL32 all bits") << quint64(0xFFFFFFFF) << 3 << 0 << 2.0 << 0.0 << "8589934590";
    QTest::newRow("L32 lowest") << quint64(0x80000000) << 2 << 0 << 1.0 << 1.0 << "-2147483647";
    QTest::newRow("RL32 words swapped") << quint64(0xFFFF0001) << 6 << 1 << 1.0 << 0.5 << "-65534.5";
    QTest::newRow("F32 1.5 times 2") << quint64(0x3FC00000) << 4 << 3 << 2.0 << 0.0 << "3.000";
    QTest::newRow("F32 one tenth plus one") << quint64(0x3DCCCCCD) << 4 << 6 << 1.0 << 1.0 << "1.100000";
    QTest::newRow("F32 NaN stays NAN") << quint64(0x7FC00000) << 4 << 2 << 2.0 << 1.0 << "NAN";
    QTest::newRow("F32 infinity stays INF") << quint64(0x7F800000) << 4 << 2 << 2.0 << 1.0 << "INF";
    QTest::newRow("F32 infinity, negative scale") << quint64(0x7F800000) << 4 << 2 << -2.0 << 0.0 << "-INF";
    QTest::newRow("F32 largest times 10 stays finite") << quint64(0x7F7FFFFF) << 4 << 0 << 10.0 << 0.0
                                                       << "3402823466385288598117041834845169254400";
    QTest::newRow("UL64 energy in kWh") << quint64(9007199254740993) << 8 << 3 << 0.001 << 0.0 << "9007199254740.992";
    QTest::newRow("L64 -1 halved") << quint64(0xFFFFFFFFFFFFFFFF) << 7 << 1 << 0.5 << 0.0 << "-0.5";
    QTest::newRow("RF32 1.5 plus one") << quint64(0x3FC00000) << 10 << 2 << 1.0 << 1.0 << "2.50";
    QTest::newRow("F64 NaN stays NAN") << quint64(0x7FF8000000000000) << 9 << 2 << 2.0 << 1.0 << "NAN";
    QTest::newRow("F64 0.1 times 3") << quint64(0x3FB999999999999A) << 9 << 6 << 3.0 << 0.0 << "0.300000";
}

// The value is the very double its text reads as.
void TestFormatValue::scaled()
{
    QFETCH(quint64, raw);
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
