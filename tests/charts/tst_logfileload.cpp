#include "charts/logs/LogFileLoad.h"

#include <QTemporaryDir>
#include <QTest>

class TestLogFileLoad : public QObject {
    Q_OBJECT
private slots:
    void textLines_data();
    void textLines();
    void dataLogIsReadWithTheWritersSeparator_data();
    void dataLogIsReadWithTheWritersSeparator();
    void damagedRecordIsLeftOut();
    void recordsAreKeptAsTheWriterMeantThem_data();
    void recordsAreKeptAsTheWriterMeantThem();
    void decimalsLineMustBeAnInteger();
    void dataLogWithoutAReadableRecordFails();
    void threeLineDataLogIsATabSeparatedLogWithoutCurves();
    void tabSeparatedFailureNamesTheLine();
    void unreadableFileIsReported();

private:
    QTemporaryDir dir;
};

void TestLogFileLoad::textLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR LF, ending one") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("empty line inside") << "a\n\nb\n" << QStringList{"a", "", "b"};
    QTest::newRow("two line ends at the end") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("nothing") << "" << QStringList{};
}

void TestLogFileLoad::textLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(::textLines(text), lines);
}

void TestLogFileLoad::dataLogIsReadWithTheWritersSeparator_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("point") << QByteArray("Flow\r\nm3/h\r\n2\r\n1;44211.5000000000;12.25\r\n2;44211.7500000000;-3.5\r\n");
    QTest::newRow("comma") << QByteArray("Flow\r\nm3/h\r\n2\r\n1;44211,5000000000;12,25\r\n2;44211,7500000000;-3,5\r\n");
}

void TestLogFileLoad::dataLogIsReadWithTheWritersSeparator()
{
    QFETCH(QByteArray, content);
    const LoadedLog log = loadLogContent(QStringLiteral("Flow_1.txt"), content);
    QVERIFY2(log.ok(), qPrintable(log.error));
    QCOMPARE(log.kind, LogFileReader::Kind::DataLog);
    QCOMPARE(log.caption, QStringLiteral("m3/h"));
    QCOMPARE(log.decimals, 2);
    QCOMPARE(log.series.size(), size_t(1));
    const LogSeries &series = log.series.front();
    QCOMPARE(series.title, QStringLiteral("Flow"));
    QVERIFY(series.xIsDateTime);
    QCOMPARE(series.points.size(), size_t(2));
    QCOMPARE(series.points[0].x, 44211.5);
    QCOMPARE(series.points[0].y, 12.25);
    QCOMPARE(series.points[1].x, 44211.75);
    QCOMPARE(series.points[1].y, -3.5);
}

void TestLogFileLoad::damagedRecordIsLeftOut()
{
    // The last line was cut short when the power failed.
    const LoadedLog log = loadLogContent(QStringLiteral("Flow_1.txt"),
                                         "Flow\r\n\r\n0\r\n1;44211.5000000000;1\r\n2;44211.6000000000;2\r\n3;4421");
    QVERIFY2(log.ok(), qPrintable(log.error));
    QCOMPARE(log.series.front().points.size(), size_t(2));
}

void TestLogFileLoad::recordsAreKeptAsTheWriterMeantThem_data()
{
    QTest::addColumn<QByteArray>("records");
    // Per point: 'v' a value, 'g' a gap.
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<int>("firstDamaged");
    QTest::newRow("damaged first record") << QByteArray("1;4421\r\n2;44211.6;2\r\n3;44211.7;3\r\n") << "vv" << 1 << 4;
    QTest::newRow("empty first record") << QByteArray("\r\n2;44211.6;2\r\n3;44211.7;3\r\n") << "vv" << 0 << 0;
    QTest::newRow("two damaged of five") << QByteArray("x\r\ny\r\n1;44211.5;1\r\n2;44211.6;2\r\n3;44211.7;3\r\n")
                                         << "vvv" << 2 << 4;
    QTest::newRow("readings that are no number")
        << QByteArray("1;44211.5;NAN\r\n2;44211.6;1.5\r\n3;44211.7;INF\r\n4;44211.8;-INF\r\n") << "gvgg" << 0 << 0;
    QTest::newRow("value cut short") << QByteArray("1;44211.5;1\r\n2;44211.6;63.\r\n3;44211.7;3\r\n") << "vv" << 1
                                     << 5;
}

void TestLogFileLoad::recordsAreKeptAsTheWriterMeantThem()
{
    QFETCH(QByteArray, records);
    QFETCH(QString, points);
    QFETCH(int, damaged);
    QFETCH(int, firstDamaged);
    const LoadedLog log = loadLogContent(QStringLiteral("Flow_1.txt"), "Flow\r\n\r\n1\r\n" + records);
    QVERIFY2(log.ok(), qPrintable(log.error));
    QCOMPARE(log.kind, LogFileReader::Kind::DataLog);
    QString kinds;
    const CurvePoints &read = log.series.front().points;
    for (size_t i = 0; i < read.size(); ++i)
        kinds += read[i].isNull ? QLatin1Char('g') : QLatin1Char('v');
    QCOMPARE(kinds, points);
    QCOMPARE(log.damagedLines, damaged);
    QCOMPARE(log.firstDamagedLine, firstDamaged);
}

void TestLogFileLoad::decimalsLineMustBeAnInteger()
{
    const LoadedLog log = loadLogContent(QStringLiteral("Flow_1.txt"), "Flow\r\nbar\r\ntwo\r\n1;44211.5;1\r\n");
    QVERIFY(!log.ok());
    QVERIFY2(log.error.contains(QStringLiteral("'two'")), qPrintable(log.error));
    QVERIFY(log.series.empty());
}

void TestLogFileLoad::dataLogWithoutAReadableRecordFails()
{
    const LoadedLog log = loadLogContent(QStringLiteral("Flow_1.txt"), "Flow\r\nbar\r\n1\r\n1;yesterday;1\r\n2;;\r\n");
    QVERIFY(!log.ok());
    QVERIFY2(log.error.contains(QStringLiteral("1;yesterday;1")), qPrintable(log.error));
    QVERIFY(log.series.empty());
}

void TestLogFileLoad::threeLineDataLogIsATabSeparatedLogWithoutCurves()
{
    const LoadedLog log = loadLogContent(QStringLiteral("Flow_1.txt"), "Flow\r\nm3/h\r\n1\r\n");
    QCOMPARE(log.kind, LogFileReader::Kind::TabSeparated);
    QVERIFY2(log.ok(), qPrintable(log.error));
    QVERIFY(log.series.empty());
}

void TestLogFileLoad::tabSeparatedFailureNamesTheLine()
{
    const LoadedLog log = loadLogContent(QStringLiteral("t.txt"), "1\t2\n3\t4\n5\tx\n");
    QVERIFY(!log.ok());
    QVERIFY(!log.unreadable);
    QVERIFY2(log.error.startsWith(QStringLiteral("Line 3:")), qPrintable(log.error));
    QVERIFY(log.series.empty());
}

void TestLogFileLoad::unreadableFileIsReported()
{
    const LoadedLog log = loadLogFile(dir.filePath(QStringLiteral("missing.txt")));
    QVERIFY(log.unreadable);
    QVERIFY(log.error.contains(QStringLiteral("missing.txt")));
}

QTEST_GUILESS_MAIN(TestLogFileLoad)
#include "tst_logfileload.moc"
