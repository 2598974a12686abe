#include "acquisition/publish/PublishMessage.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <limits>

namespace {

// Local days since 30 Dec 1899 of a UTC moment, as the logs count them.
double localDaysOf(const QDateTime &utc)
{
    const QDateTime local = utc.toLocalTime();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.date().daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

class TestPublishMessage : public QObject {
    Q_OBJECT

private slots:
    void timeIsUtcWithThreeMillisecondDigits_data();
    void timeIsUtcWithThreeMillisecondDigits();
    void valuePayload_data();
    void valuePayload();
    void unitComesLast();
    void errorPayloadEscapesTheText();
};

void TestPublishMessage::timeIsUtcWithThreeMillisecondDigits_data()
{
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << QDateTime(QDate(2026, 12, 20), QTime(21, 55, 20, 504), QTimeZone::utc())
                             << "2026-12-20T21:55:20.504Z";
    QTest::newRow("whole second keeps .000") << QDateTime(QDate(2026, 7, 1), QTime(0, 0, 0), QTimeZone::utc())
                                             << "2026-07-01T00:00:00.000Z";
    QTest::newRow("last millisecond of a year")
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()) << "2026-12-31T23:59:59.999Z";
}

void TestPublishMessage::timeIsUtcWithThreeMillisecondDigits()
{
    QFETCH(QDateTime, utc);
    QFETCH(QString, text);
    QCOMPARE(utcTimeText(localDaysOf(utc)), text);
}

void TestPublishMessage::valuePayload_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");

    const QByteArray t = "{\"t\":\"2026-12-20T21:55:20.504Z\",";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("decimal") << 23.5 << "23.5" << t + "\"v\":23.5,\"text\":\"23.5\"}";
    QTest::newRow("comma separator") << 23.5 << "23,5" << t + "\"v\":23.5,\"text\":\"23,5\"}";
    QTest::newRow("negative integer") << -32768.0 << "-32768" << t + "\"v\":-32768,\"text\":\"-32768\"}";
    QTest::newRow("shortest form") << 0.1 << "0.1" << t + "\"v\":0.1,\"text\":\"0.1\"}";
    QTest::newRow("fixed decimals") << 0.1 << "0.100000" << t + "\"v\":0.1,\"text\":\"0.100000\"}";
    QTest::newRow("NAN is null") << nan << "NAN" << t + "\"v\":null,\"text\":\"NAN\"}";
    QTest::newRow("INF is null") << inf << "INF" << t + "\"v\":null,\"text\":\"INF\"}";
    QTest::newRow("-INF is null") << -inf << "-INF" << t + "\"v\":null,\"text\":\"-INF\"}";
    QTest::newRow("no value is null") << nan << "" << t + "\"v\":null,\"text\":\"\"}";
    QTest::newRow("text escaped") << 1.0 << "1\"\\" << t + "\"v\":1,\"text\":\"1\\\"\\\\\"}";
}

void TestPublishMessage::valuePayload()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    const QDateTime utc(QDate(2026, 12, 20), QTime(21, 55, 20, 504), QTimeZone::utc());
    QCOMPARE(::valuePayload(Sample{localDaysOf(utc), value, text}), json);
}

void TestPublishMessage::unitComesLast()
{
    const double time = localDaysOf(QDateTime(QDate(2026, 12, 20), QTime(21, 55, 20, 504), QTimeZone::utc()));
    const QByteArray t = "{\"t\":\"2026-12-20T21:55:20.504Z\",";
    QCOMPARE(::valuePayload(Sample{time, 10, "10.00", "bar"}), t + "\"v\":10,\"text\":\"10.00\",\"unit\":\"bar\"}");
    QCOMPARE(::valuePayload(Sample{time, 1.5, "1.5", "m³/h \"net\""}),
             t + "\"v\":1.5,\"text\":\"1.5\",\"unit\":\"m³/h \\\"net\\\"\"}");
}

void TestPublishMessage::errorPayloadEscapesTheText()
{
    const QDateTime utc(QDate(2026, 12, 20), QTime(21, 55, 20, 504), QTimeZone::utc());
    QCOMPARE(errorPayload(localDaysOf(utc), "TIMEOUT ERROR"),
             QByteArray("{\"t\":\"2026-12-20T21:55:20.504Z\",\"text\":\"TIMEOUT ERROR\"}"));
    QCOMPARE(errorPayload(localDaysOf(utc), "a \"quoted\"\\ line\n"),
             QByteArray("{\"t\":\"2026-12-20T21:55:20.504Z\",\"text\":\"a \\\"quoted\\\"\\\\ line\\n\"}"));
}

QTEST_GUILESS_MAIN(TestPublishMessage)
#include "tst_publishmessage.moc"
