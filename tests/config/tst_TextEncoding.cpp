/*
 * Checks that the encoding detected for some bytes, the text decoded from them and the bytes
 * encoded again all agree. The rows of detect_data feed detect, which chains the three steps; the
 * two other tests leave detection out and name the encoding themselves.
 */
#include "config/TextEncoding.h"

#include <QTest>

class tst_TextEncoding : public QObject {
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void everyWindows1252ByteSurvives();
    void encodeRefusesWhatHasNoByte();
};

void tst_TextEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("COM3=T1;") << true << "COM3=T1;";
    QTest::newRow("utf-8 e acute") << QByteArray("Caf\xC3\xA9") << true << QStringLiteral("Caf\u00E9");
    QTest::newRow("windows-1252 e acute") << QByteArray("Caf\xE9") << false << QStringLiteral("Caf\u00E9");
    QTest::newRow("windows-1252 euro and quotes") << QByteArray("\x80 \x93x\x94") << false
                                                  << QStringLiteral("\u20AC \u201Cx\u201D");
    // C3 opens a two-byte UTF-8 sequence that the end cuts off, so the whole text counts as
    // Windows-1252, where C3 is a letter of its own.
    QTest::newRow("truncated utf-8 sequence") << QByteArray("ab\xC3") << false << QStringLiteral("ab\u00C3");
}

void tst_TextEncoding::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    const TextEncoding encoding = detectTextEncoding(bytes);
    QCOMPARE(encoding == TextEncoding::Utf8, utf8);
    QCOMPARE(decodeText(bytes, encoding), text);
    QCOMPARE(encodeText(text, encoding), std::optional<QByteArray>(bytes));
}

void tst_TextEncoding::everyWindows1252ByteSurvives()
{
    QByteArray all;
    // The range takes in bytes such as 81 and 9D, to which Windows-1252 assigns no character; they
    // too must decode to something that encodes back to the same byte.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    const QString text = decodeText(all, TextEncoding::Windows1252);
    QVERIFY(!text.contains(QChar(QChar::ReplacementCharacter)));
    QCOMPARE(encodeText(text, TextEncoding::Windows1252), std::optional<QByteArray>(all));
}

void tst_TextEncoding::encodeRefusesWhatHasNoByte()
{
    QCOMPARE(encodeText(QStringLiteral("\u03A9"), TextEncoding::Windows1252), std::nullopt);
    QCOMPARE(encodeText(QStringLiteral("\u03A9"), TextEncoding::Utf8), std::optional<QByteArray>("\xCE\xA9"));
}

QTEST_APPLESS_MAIN(tst_TextEncoding)
#include "tst_TextEncoding.moc"
