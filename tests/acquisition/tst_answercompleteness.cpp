#include "acquisition/modbus/Framing.h"
#include "acquisition/modbus/ModbusCheck.h"

#include <QTest>

namespace {

QByteArray rtu(const char *hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray rtuBadCrc(const char *hex)
{
    QByteArray frame = rtu(hex);
    frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

QByteArray ascii(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    const uint8_t check = lrc(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    return ':' + (bytes + char(check)).toHex().toUpper() + "\r\n";
}

} // namespace

Q_DECLARE_METATYPE(FramingKind)

// When the serial framings take an answer: the moment the frame of the request's
// slave and function is whole (RTU: its length from the function and byte count,
// or the 5-byte exception; ASCII: ":" to CR LF), after an adapter's echo of the
// request and stray bytes before the frame, and not a byte sooner.
class TestAnswerCompleteness : public QObject {
    Q_OBJECT

private slots:
    void answerIsFound_data();
    void answerIsFound();
};

void TestAnswerCompleteness::answerIsFound_data()
{
    QTest::addColumn<FramingKind>("framing");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("answer"); // empty: not complete yet
    QTest::addColumn<bool>("repeatsRequest");

    const FramingKind R = FramingKind::Rtu;
    const QByteArray read = rtu("0103000a0001");
    const QByteArray value = rtu("010302000f");
    const QByteArray refused = rtu("018302");
    QTest::newRow("rtu full") << R << read << value << value << false;
    QTest::newRow("rtu cut short") << R << read << value.left(6) << QByteArray() << false;
    QTest::newRow("rtu byte count only") << R << read << value.left(3) << QByteArray() << false;
    QTest::newRow("rtu echo, then the answer") << R << read << read + value << value << false;
    QTest::newRow("rtu echo alone") << R << read << read << QByteArray() << false;
    QTest::newRow("rtu echo cut short") << R << read << read.left(5) << QByteArray() << false;
    QTest::newRow("rtu echo, answer cut short") << R << read << read + value.left(4) << QByteArray() << false;
    QTest::newRow("rtu exception") << R << read << refused << refused << false;
    QTest::newRow("rtu echo, then the exception") << R << read << read + refused << refused << false;
    QTest::newRow("rtu exception cut short") << R << read << refused.left(4) << QByteArray() << false;
    QTest::newRow("rtu garbage before the frame") << R << read << QByteArray::fromHex("00ff") + value << value
                                                  << false;
    QTest::newRow("rtu garbage that looks like a frame start")
        << R << read << QByteArray::fromHex("0001030200") + value << value << false;
    QTest::newRow("rtu checksum wrong: taken, refused when judged")
        << R << read << rtuBadCrc("010302000f") << rtuBadCrc("010302000f") << false;
    QTest::newRow("rtu bytes after the answer") << R << read << value + QByteArray::fromHex("0000") << value << false;
    QTest::newRow("rtu another slave's answer") << R << read << rtu("020302000f") << QByteArray() << false;
    QTest::newRow("rtu two registers") << R << rtu("010300020002") << rtu("0103043fc00000")
                                       << rtu("0103043fc00000") << false;
    QTest::newRow("rtu coils") << R << rtu("010100000008") << rtu("010101ac") << rtu("010101ac") << false;
    QTest::newRow("rtu 60 registers") << R << rtu("01030000003c")
                                      << rtu(QByteArray("010378" + QByteArray(240, '7')).constData())
                                      << rtu(QByteArray("010378" + QByteArray(240, '7')).constData()) << false;
    const QByteArray write = rtu("0106000a0005");
    QTest::newRow("rtu write answered") << R << write << write << write << true;
    QTest::newRow("rtu write: echo, then the answer") << R << write << write + write << write << true;
    QTest::newRow("rtu write: echo, then the exception")
        << R << write << write + rtu("018602") << rtu("018602") << false;

    const FramingKind A = FramingKind::Ascii;
    const QByteArray readText = ascii("0103000a0001");
    const QByteArray valueText = ascii("010302000f");
    QTest::newRow("ascii full") << A << readText << valueText << valueText << false;
    QTest::newRow("ascii cut short") << A << readText << valueText.chopped(1) << QByteArray() << false;
    QTest::newRow("ascii echo, then the answer") << A << readText << readText + valueText << valueText << false;
    QTest::newRow("ascii echo alone") << A << readText << readText << QByteArray() << false;
    QTest::newRow("ascii exception") << A << readText << ascii("018302") << ascii("018302") << false;
    QTest::newRow("ascii garbage before the frame") << A << readText << QByteArray("\x00zz\r\n", 5) + valueText
                                                    << valueText << false;
    QTest::newRow("ascii frame begun afresh") << A << readText << ":0103" + valueText << valueText << false;
    QTest::newRow("ascii checksum wrong: taken, refused when judged")
        << A << readText << QByteArray(":010302000F00\r\n") << QByteArray(":010302000F00\r\n") << false;
    const QByteArray writeText = ascii("0106000a0005");
    QTest::newRow("ascii write answered") << A << writeText << writeText << writeText << true;
    QTest::newRow("ascii write: echo, then the answer") << A << writeText << writeText + writeText << writeText
                                                        << true;
}

void TestAnswerCompleteness::answerIsFound()
{
    QFETCH(FramingKind, framing);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, answer);
    QFETCH(bool, repeatsRequest);
    const Framing &entry = framingFor(framing);
    QVERIFY(entry.findAnswer);

    const AnswerSpan span = entry.findAnswer(request, received);
    QCOMPARE(span.isComplete(), !answer.isEmpty());
    if (answer.isEmpty())
        return;
    QCOMPARE(received.mid(span.start, span.length).toHex(), answer.toHex());
    QCOMPARE(span.repeatsRequest, repeatsRequest);
    // Not a byte sooner: what came before the answer's last byte is no answer,
    // or one that repeats the request (which the worker holds for more).
    for (qsizetype size = 0; size < span.start + span.length; ++size) {
        const AnswerSpan sooner = entry.findAnswer(request, received.left(size));
        QVERIFY2(!sooner.isComplete() || sooner.repeatsRequest, qPrintable(QStringLiteral("complete at %1").arg(size)));
    }
}

QTEST_APPLESS_MAIN(TestAnswerCompleteness)
#include "tst_answercompleteness.moc"
