#include "acquisition/publish/PublishMessage.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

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
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QByteArray>("json");

    const QByteArray t = "{\"t\":\"2026-12-20T21:55:20.504Z\",";
    QTest::newRow("decimal") << "23.5" << QChar('.') << t + "\"v\":23.5,\"text\":\"23.5\"}";
    QTest::newRow("comma separator") << "23,5" << QChar(',') << t + "\"v\":23.5,\"text\":\"23,5\"}";
    QTest::newRow("negative integer") << "-32768" << QChar('.') << t + "\"v\":-32768,\"text\":\"-32768\"}";
    QTest::newRow("shortest form") << "0.1" << QChar('.') << t + "\"v\":0.1,\"text\":\"0.1\"}";
    QTest::newRow("NAN is null") << "NAN" << QChar('.') << t + "\"v\":null,\"text\":\"NAN\"}";
    QTest::newRow("INF is null") << "INF" << QChar('.') << t + "\"v\":null,\"text\":\"INF\"}";
    QTest::newRow("empty text is null") << "" << QChar('.') << t + "\"v\":null,\"text\":\"\"}";
}

void TestPublishMessage::valuePayload()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QByteArray, json);
    const QDateTime utc(QDate(2026, 12, 20), QTime(21, 55, 20, 504), QTimeZone::utc());
    QCOMPARE(::valuePayload(localDaysOf(utc), text, separator), json);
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
