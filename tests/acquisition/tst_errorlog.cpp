#include "acquisition/logs/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

double days(const QDateTime &local)
{
    return QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

class TestErrorLog : public QObject {
    Q_OBJECT

private slots:
    void stamp_data();
    void stamp();
    void linesAppendInOrder();
    void missingDirectoryKeepsTheLinesAndSaysSo();
    void tornLastLineStaysAndNewLinesStartAfresh_data();
    void tornLastLineStaysAndNewLinesStartAfresh();
};

void TestErrorLog::stamp_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("example") << days(QDateTime(QDate(2021, 1, 15), QTime(12, 0, 0, 123))) << "15/01/2021 12:00:00.123";
    QTest::newRow("midnight") << 44211.0 << "15/01/2021 00:00:00.000";
    QTest::newRow("last millisecond") << days(QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59, 999)))
                                      << "31/12/2021 23:59:59.999";
    QTest::newRow("rounds up into next day") << 44211.9999999999 << "16/01/2021 00:00:00.000";
}

void TestErrorLog::stamp()
{
    QFETCH(double, time);
    QFETCH(QString, text);
    QCOMPARE(errorLogStamp(time), text);
}

void TestErrorLog::linesAppendInOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChannelSlot slot;
    slot.directory = dir.path();
    slot.channelName = QStringLiteral("Boiler");
    QCOMPARE(errorLogFilePath(slot), QDir::toNativeSeparators(dir.path() + "/Boiler_error.txt"));

    const double time = days(QDateTime(QDate(2021, 1, 15), QTime(12, 0, 0, 123)));
    QVERIFY(writeErrorLog(slot, QStringLiteral("Boiler : TIMEOUT ERROR"), time));
    QVERIFY(writeErrorLog(slot, QStringLiteral("Boiler : CRC ERROR"), time + 1.0 / 86400));

    QFile file(errorLogFilePath(slot));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("15/01/2021 12:00:00.123 Boiler : TIMEOUT ERROR\r\n"
                                        "15/01/2021 12:00:01.123 Boiler : CRC ERROR\r\n"));
}

void TestErrorLog::missingDirectoryKeepsTheLinesAndSaysSo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChannelSlot slot;
    slot.directory = dir.filePath(QStringLiteral("not-there"));
    slot.channelName = QStringLiteral("Boiler");

    QVERIFY(!writeErrorLog(slot, QStringLiteral("Boiler : TIMEOUT ERROR"), 44211.5));
    QVERIFY(!writeErrorLog(slot, QStringLiteral("Boiler : CHECKSUM ERROR"), 44211.5));
    QVERIFY(!QFileInfo::exists(slot.directory));
    const std::optional<QString> failed = takeErrorLogNotice(slot);
    QVERIFY(failed && failed->startsWith(QStringLiteral("ERROR LOG NOT WRITTEN")));
    QCOMPARE(takeErrorLogNotice(slot), std::nullopt); // told once

    QVERIFY(QDir().mkpath(slot.directory));
    QVERIFY(flushPendingErrorLog(slot));
    QCOMPARE(takeErrorLogNotice(slot), std::optional<QString>(QStringLiteral("ERROR LOG WRITTEN AGAIN")));
    QFile file(errorLogFilePath(slot));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("15/01/2021 12:00:00.000 Boiler : TIMEOUT ERROR\r\n"
                                        "15/01/2021 12:00:00.000 Boiler : CHECKSUM ERROR\r\n"));
}

void TestErrorLog::tornLastLineStaysAndNewLinesStartAfresh_data()
{
    QTest::addColumn<QByteArray>("torn");  // what the file ends with
    QTest::addColumn<QByteArray>("joint"); // what is written before the next line
    QTest::newRow("cut in the stamp") << QByteArray("15/01/2021 11:59") << QByteArray("\r\n");
    QTest::newRow("cut in the message") << QByteArray("15/01/2021 11:59:59.000 Boiler : TIME") << QByteArray("\r\n");
    QTest::newRow("cut after the CR") << QByteArray("15/01/2021 11:59:59.000 Boiler : TIMEOUT ERROR\r")
                                      << QByteArray("\n");
    QTest::newRow("whole") << QByteArray("15/01/2021 11:59:59.000 Boiler : TIMEOUT ERROR\r\n") << QByteArray();
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

// The program or the machine stopped in the middle of an error line: it stays as it
// is, and the next run's first line starts on a line of its own.
void TestErrorLog::tornLastLineStaysAndNewLinesStartAfresh()
{
    QFETCH(QByteArray, torn);
    QFETCH(QByteArray, joint);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChannelSlot slot;
    slot.directory = dir.path();
    slot.channelName = QStringLiteral("Boiler");
    const QByteArray before = "15/01/2021 11:59:58.000 Boiler : CRC ERROR\r\n" + torn;
    {
        QFile file(errorLogFilePath(slot));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }

    QVERIFY(writeErrorLog(slot, QStringLiteral("Boiler : CRC ERROR"), 44211.5));
    QFile file(errorLogFilePath(slot));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before + joint + "15/01/2021 12:00:00.000 Boiler : CRC ERROR\r\n");
}

QTEST_GUILESS_MAIN(TestErrorLog)

#include "tst_errorlog.moc"
