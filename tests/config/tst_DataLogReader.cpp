#include "config/datalog/DataLogReader.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

class TstDataLogReader : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void readingsThatAreNoNumberAreGaps();
    void readsWhatTheFileHolds();
    void missingFileGivesNoPoints();
};

void TstDataLogReader::parse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QChar>("decimalPoint");
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<QStringList>("texts");
    // Record lines left out, and the number of the first (from 1).
    QTest::addColumn<int>("damaged");
    QTest::addColumn<int>("firstDamaged");

    const QByteArray header = "Flow\r\nFlow title\r\n1\r\n";
    QTest::newRow("CR LF, point") << header + "1;44211.5000000000;23.5\r\n2;44211.7500000000;-4.25\r\n"
                                  << QChar('.') << std::vector<double>{44211.5, 44211.75}
                                  << std::vector<double>{23.5, -4.25} << QStringList{"23.5", "-4.25"} << 0 << 0;
    QTest::newRow("LF, comma") << QByteArray("Flow\nT\n2\n0;44211,2500000000;1,50\n1;44211,5000000000;7\n")
                               << QChar(',') << std::vector<double>{44211.25, 44211.5}
                               << std::vector<double>{1.5, 7.0} << QStringList{"1,50", "7"} << 0 << 0;
    QTest::newRow("last line without end") << header + "5;00012.5000000000;3" << QChar('.')
                                           << std::vector<double>{12.5} << std::vector<double>{3.0}
                                           << QStringList{"3"} << 0 << 0;
    // Header lines are skipped whatever they hold, even when they look like data.
    QTest::newRow("header that looks like data")
        << QByteArray("1;44211.1;1\r\n2;44211.2;2\r\n3;44211.3;3\r\n4;44211.4;4\r\n") << QChar('.')
        << std::vector<double>{44211.4} << std::vector<double>{4.0} << QStringList{"4"} << 0 << 0;
    QTest::newRow("header only") << header << QChar('.') << std::vector<double>{} << std::vector<double>{}
                                 << QStringList{} << 0 << 0;
    QTest::newRow("short file") << QByteArray("Flow\r\nT") << QChar('.') << std::vector<double>{}
                                << std::vector<double>{} << QStringList{} << 0 << 0;
    QTest::newRow("empty") << QByteArray() << QChar('.') << std::vector<double>{} << std::vector<double>{}
                           << QStringList{} << 0 << 0;
    QTest::newRow("malformed lines skipped")
        << header +
               "1;44211.5;1.5\r\n"
               "garbage\r\n"
               "\r\n"
               "2;44211.6\r\n"              // no value
               "3;44211.7;\r\n"             // empty value
               "4;;5\r\n"                   // empty time
               "5;44211.8;ON\r\n"           // no number
               "6;44211.9;1.5x\r\n"         // trailing text
               "7;44212.0;2;kept\r\n"       // a field after the value is ignored
               "8;4421\xff.0;1\r\n"         // damaged bytes
               "9;44212.2;nan\r\n"          // no finite value
               "10;44212.3;2.5\r\n"
        << QChar('.') << std::vector<double>{44211.5, 44212.0, 44212.3} << std::vector<double>{1.5, 2.0, 2.5}
        << QStringList{"1.5", "2", "2.5"} << 8 << 5;
    // A separator the log was not written with makes the number malformed.
    QTest::newRow("point in a comma log") << header + "1;44211.5;1,5\r\n2;44211,5;2,5\r\n" << QChar(',')
                                          << std::vector<double>{44211.5} << std::vector<double>{2.5}
                                          << QStringList{"2,5"} << 1 << 4;
    QTest::newRow("comma in a point log") << header + "1;44211,5;1.5\r\n2;44211.5;2.5\r\n" << QChar('.')
                                          << std::vector<double>{44211.5} << std::vector<double>{2.5}
                                          << QStringList{"2.5"} << 1 << 4;
    QTest::newRow("exponent and sign") << header + "1;44211.5;1e3\r\n2;44211.5;+2\r\n" << QChar('.')
                                       << std::vector<double>{44211.5, 44211.5} << std::vector<double>{1000.0, 2.0}
                                       << QStringList{"1e3", "+2"} << 0 << 0;
    QTest::newRow("fields after the value") << header + "1;44211.5;1.5;Flow 1.5\r\n2;44211.6;2;;\r\n" << QChar('.')
                                            << std::vector<double>{44211.5, 44211.6} << std::vector<double>{1.5, 2.0}
                                            << QStringList{"1.5", "2"} << 0 << 0;
}

void TstDataLogReader::parse()
{
    QFETCH(QByteArray, content);
    QFETCH(QChar, decimalPoint);
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    QFETCH(QStringList, texts);
    QFETCH(int, damaged);
    QFETCH(int, firstDamaged);

    const DataLogPoints points = parseDataLog(content, decimalPoint);
    QCOMPARE(points.x, x);
    QCOMPARE(points.y, y);
    QCOMPARE(QStringList(points.valueTexts.begin(), points.valueTexts.end()), texts);
    QCOMPARE(points.damagedLines, damaged);
    QCOMPARE(points.firstDamagedLine, firstDamaged);
}

void TstDataLogReader::readingsThatAreNoNumberAreGaps()
{
    // What the writer logs for a float that is no number; another spelling is damage.
    const DataLogPoints points =
        parseDataLog("Flow\r\nT\r\n1\r\n1;44211.5;NAN\r\n2;44211.6;INF\r\n3;44211.7;-INF\r\n4;44211.8;Inf\r\n"
                     "5;44211.9;2\r\n",
                     QChar('.'));
    QCOMPARE(points.count(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY(std::isnan(points.y[size_t(i)]));
    QCOMPARE(points.y[3], 2.0);
    QCOMPARE(points.x[2], 44211.7);
    QCOMPARE(QStringList(points.valueTexts.begin(), points.valueTexts.end()), (QStringList{"NAN", "INF", "-INF", "2"}));
    QCOMPARE(points.damagedLines, 1);
    QCOMPARE(points.firstDamagedLine, 7);
}

void TstDataLogReader::readsWhatTheFileHolds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Flow_1.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray content = "Flow\r\nFlow\r\n1\r\n";
    for (int i = 0; i < 1000; ++i)
        content += QByteArray::number(i) + ";44211," + QByteArray::number(1000 + i) + ";" + QByteArray::number(i) +
                   ",5\r\n";
    file.write(content);
    file.close();

    const DataLogPoints points = readDataLogFile(path, QChar(','));
    QCOMPARE(points.count(), 1000);
    QCOMPARE(points.x.back(), 44211.1999);
    QCOMPARE(points.y.back(), 999.5);
    QCOMPARE(points.valueTexts.back(), QStringLiteral("999,5"));
}

void TstDataLogReader::missingFileGivesNoPoints()
{
    QTemporaryDir dir;
    QCOMPARE(readDataLogFile(dir.filePath("none.txt"), QChar('.')).count(), 0);
}

QTEST_GUILESS_MAIN(TstDataLogReader)
#include "tst_DataLogReader.moc"
