#include "config/ColourText.h"
#include "config/NodeId.h"
#include "config/NumberText.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <charconv>

class tst_TextCodecs : public QObject {
    Q_OBJECT

private slots:
    void colourToText_data();
    void colourToText();
    void colourFromText_data();
    void colourFromText();
    void normalizeNodeId_data();
    void normalizeNodeId();
    void wellFormedNodeId_data();
    void wellFormedNodeId();
    void truncatedDecimal_data();
    void truncatedDecimal();
    void realFromText_data();
    void realFromText();
    void plainDecimalsReadToTheBit();
};

void tst_TextCodecs::colourToText_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("text");
    QTest::newRow("blue 255 green 128") << 0x00FF8000u << "0x00FF8000";
    QTest::newRow("pure red") << 0x000000FFu << "clRed";
    QTest::newRow("navy") << 0x00800000u << "clNavy";
    QTest::newRow("black") << 0u << "clBlack";
    QTest::newRow("white") << 0x00FFFFFFu << "clWhite";
    QTest::newRow("lower hex digits upper-cased") << 0x00abcdefu << "0x00ABCDEF";
}

void tst_TextCodecs::colourToText()
{
    QFETCH(uint, colour);
    QFETCH(QString, text);
    QCOMPARE(::colourToText(colour), text);
    QCOMPARE(::colourFromText(text), std::optional<uint32_t>(colour));
}

void tst_TextCodecs::colourFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("colour");
    QTest::newRow("name upper case") << "CLRED" << true << 0x0000FFu;
    QTest::newRow("name lower case") << "clyellow" << true << 0x00FFFFu;
    QTest::newRow("decimal") << "32768" << true << 0x008000u;
    QTest::newRow("hex lower prefix and digits") << "0x00ff8000" << true << 0x00FF8000u;
    QTest::newRow("hex upper prefix") << "0X10" << true << 0x10u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("unknown name") << "clOrange" << false << 0u;
    QTest::newRow("trailing garbage") << "123abc" << false << 0u;
    QTest::newRow("bad hex digit") << "0x00FG0000" << false << 0u;
    QTest::newRow("bare prefix") << "0x" << false << 0u;
    QTest::newRow("beyond 32 bits") << "0x100000000" << false << 0u;
    QTest::newRow("sign") << "-1" << false << 0u;
}

void tst_TextCodecs::colourFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, colour);
    const std::optional<uint32_t> read = ::colourFromText(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, colour);
}

void tst_TextCodecs::normalizeNodeId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("leading zeros") << "192.168.001.010:0502" << "192.168.1.10:502";
    QTest::newRow("already canonical") << "10.0.0.5:502" << "10.0.0.5:502";
    QTest::newRow("trailing text ignored") << "10.0.0.5:502 (PLC)" << "10.0.0.5:502";
    QTest::newRow("incomplete stays as typed") << "10.0.0.5" << "10.0.0.5";
    QTest::newRow("not a node") << "COM3" << "COM3";
    QTest::newRow("huge number stays as typed") << "1.2.3.4:99999999999" << "1.2.3.4:99999999999";
}

void tst_TextCodecs::normalizeNodeId()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    QCOMPARE(::normalizeNodeId(text), canonical);
}

void tst_TextCodecs::wellFormedNodeId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("plain") << "192.168.1.10:502" << true;
    QTest::newRow("leading zeros") << "192.168.001.010:0502" << true;
    QTest::newRow("highest") << "255.255.255.255:65535" << true;
    QTest::newRow("octet 256") << "192.168.1.256:502" << false;
    QTest::newRow("port 0") << "192.168.1.10:0" << false;
    QTest::newRow("port 65536") << "192.168.1.10:65536" << false;
    QTest::newRow("no port") << "192.168.1.10" << false;
    QTest::newRow("three octets") << "192.168.1:502" << false;
    QTest::newRow("sign") << "+192.168.1.10:502" << false;
    QTest::newRow("space") << "192.168.1.10: 502" << false;
    QTest::newRow("trailing text") << "192.168.1.10:502x" << false;
    QTest::newRow("host name") << "plc.local:502" << false;
}

void tst_TextCodecs::wellFormedNodeId()
{
    QFETCH(QString, text);
    QFETCH(bool, wellFormed);
    QCOMPARE(isWellFormedNodeId(text), wellFormed);
}

void tst_TextCodecs::truncatedDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("powerOfTen");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    const QChar comma(QLatin1Char(',')), dot(QLatin1Char('.'));
    QTest::newRow("0,070 s in ms") << "0,070" << comma << 3 << true << qint64(70);
    QTest::newRow("0.070 s in ms") << "0.070" << dot << 3 << true << qint64(70);
    QTest::newRow("0,0099 s truncates") << "0,0099" << comma << 3 << true << qint64(9);
    QTest::newRow("1,005 s is exact") << "1,005" << comma << 3 << true << qint64(1005);
    QTest::newRow("whole seconds") << "2" << comma << 3 << true << qint64(2000);
    QTest::newRow("exponent") << "1,5E1" << comma << 0 << true << qint64(15);
    QTest::newRow("negative truncates toward zero") << "-2,9" << comma << 0 << true << qint64(-2);
    QTest::newRow("spaces around") << " 250 " << dot << 0 << true << qint64(250);
    QTest::newRow("dot under comma locale") << "0.070" << comma << 3 << false << qint64(0);
    QTest::newRow("comma under dot locale") << "0,070" << dot << 3 << false << qint64(0);
    QTest::newRow("two separators") << "1,2,3" << comma << 0 << false << qint64(0);
    QTest::newRow("letters") << "abc" << dot << 0 << false << qint64(0);
    QTest::newRow("empty") << "" << dot << 0 << false << qint64(0);
    QTest::newRow("separator only") << "," << comma << 0 << false << qint64(0);
    QTest::newRow("beyond 64 bits") << "1e30" << dot << 0 << false << qint64(0);
    QTest::newRow("tiny") << "1e-30" << dot << 3 << true << qint64(0);
}

void tst_TextCodecs::truncatedDecimal()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(int, powerOfTen);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    const std::optional<qint64> read = ::truncatedDecimal(text, separator, powerOfTen);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);
}

void tst_TextCodecs::realFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimalPoint");
    QTest::addColumn<bool>("leading");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    const QChar comma(QLatin1Char(',')), dot(QLatin1Char('.'));
    QTest::newRow("decimal") << "12.5" << dot << false << true << 12.5;
    QTest::newRow("negative") << "-3" << dot << false << true << -3.0;
    QTest::newRow("plus sign") << "+4.25" << dot << false << true << 4.25;
    QTest::newRow("exponent") << "1.5e3" << dot << false << true << 1500.0;
    QTest::newRow("comma decimal") << "-1,25E-1" << comma << false << true << -0.125;
    QTest::newRow("point under comma") << "1.5" << comma << false << false << 0.0;
    QTest::newRow("comma under point") << "1,5" << dot << false << false << 0.0;
    QTest::newRow("white space") << " 7" << dot << false << false << 0.0;
    QTest::newRow("unit") << "\u00b0C" << dot << false << false << 0.0;
    QTest::newRow("word") << "abc" << dot << false << false << 0.0;
    QTest::newRow("empty") << "" << dot << false << false << 0.0;
    QTest::newRow("sign only") << "+" << dot << false << false << 0.0;
    QTest::newRow("two signs") << "+-1" << dot << false << false << 0.0;
    QTest::newRow("trailing text") << "1.5x" << dot << false << false << 0.0;
    QTest::newRow("cut short") << "63." << dot << false << false << 0.0;
    QTest::newRow("cut short, comma") << "63," << comma << false << false << 0.0;
    QTest::newRow("cut short before an exponent") << "6.e2" << dot << false << false << 0.0;
    QTest::newRow("not a number") << "nan" << dot << false << false << 0.0;
    QTest::newRow("infinity") << "1e999" << dot << false << false << 0.0;
    QTest::newRow("64 digits") << QString(64, QLatin1Char('1')) << dot << false << true << 1.1111111111111111e63;
    QTest::newRow("65 digits") << QString(65, QLatin1Char('1')) << dot << false << false << 0.0;
    QTest::newRow("leading, with a unit") << "12.5bar" << dot << true << true << 12.5;
    QTest::newRow("leading, comma stops it") << "1,5" << dot << true << true << 1.0;
    QTest::newRow("leading, dangling exponent") << "2e" << dot << true << true << 2.0;
    QTest::newRow("leading, none") << "n/a" << dot << true << false << 0.0;
    QTest::newRow("leading, two signs") << "+-5" << dot << true << false << 0.0;
}

void tst_TextCodecs::realFromText()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimalPoint);
    QFETCH(bool, leading);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const NumberSpan span = leading ? NumberSpan::Leading : NumberSpan::Whole;
    // The text and its 8-bit form (an unrepresentable character stays one that is no digit).
    const std::optional<double> fromText = ::realFromText(QStringView(text), decimalPoint, span);
    const std::optional<double> fromBytes =
        ::realFromText(QByteArrayView(text.toLatin1()), char(decimalPoint.unicode()), span);
    QCOMPARE(fromText.has_value(), valid);
    QCOMPARE(fromBytes.has_value(), valid);
    if (valid) {
        QCOMPARE(*fromText, value);
        QCOMPARE(*fromBytes, value);
    }
}

void tst_TextCodecs::plainDecimalsReadToTheBit()
{
    // Plain decimals take a shorter road than numbers with an exponent; both give
    // the double nearest to the text, as from_chars reads it.
    QRandomGenerator random(26);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + int(random.bounded(19));
        QByteArray text = QByteArray::number(random.generate64() % 10000000000000000000ULL).right(digits);
        const int decimals = int(random.bounded(qMin(digits, 23) + 1));
        if (decimals > 0)
            text.insert(text.size() - decimals, '.');
        if (text.startsWith('.'))
            text.prepend('0');
        if (random.bounded(2))
            text.prepend('-');
        double expected = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), expected);
        const std::optional<double> read = ::realFromText(QByteArrayView(text));
        QVERIFY2(read, text.constData());
        QVERIFY2(std::bit_cast<quint64>(*read) == std::bit_cast<quint64>(expected), text.constData());
        QByteArray comma = text;
        comma.replace('.', ',');
        const std::optional<double> withComma = ::realFromText(QStringView(QString::fromLatin1(comma)), QLatin1Char(','));
        QVERIFY2(withComma && std::bit_cast<quint64>(*withComma) == std::bit_cast<quint64>(expected), comma.constData());
    }
    QCOMPARE(std::bit_cast<quint64>(*::realFromText(QByteArrayView("-0.00"))), std::bit_cast<quint64>(-0.0));
}

QTEST_GUILESS_MAIN(tst_TextCodecs)
#include "tst_TextCodecs.moc"
