#include "charts/logs/LogFileReader.h"
#include "charts/model/ImportLimits.h"

#include <QTest>

namespace {

constexpr double Second = 1.0 / 86400.0;
// 15 Jan 2021 in days since 30 Dec 1899.
constexpr double Jan15 = 44211;

QStringList fieldTexts(const QString &text)
{
    QList<QStringView> fields;
    LogFileReader::splitFields(text, QLatin1Char('\t'), fields);
    QStringList texts;
    for (QStringView field : fields)
        texts << field.toString();
    return texts;
}

} // namespace

class TestLogFileReader : public QObject {
    Q_OBJECT
private slots:
    void splitFields_data();
    void splitFields();
    void parseTimestamp_data();
    void parseTimestamp();
    void parseNumber_data();
    void parseNumber();
    void classify_data();
    void classify();
    void timestampedColumnsBecomeDateTimeCurves();
    void untimedPointsAreNumberedInLineOrder();
    void limitValuesBecomeGaps();
    void lineLackingOnlyTheUnitIsRead();
    void titleRowNamesTheCurvesAndKeepsLimitValues();
    void failingBuildGivesNoCurve_data();
    void failingBuildGivesNoCurve();
    void emptyFirstLineGivesNothing();
    void columnsBeyondWhatAChartTakesAreRefused_data();
    void columnsBeyondWhatAChartTakesAreRefused();
};

void TestLogFileReader::splitFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("single tabs") << "12.5\t7" << QStringList{"12.5", "7"};
    QTest::newRow("runs and a trailing tab") << "12.5\t\t7\t" << QStringList{"12.5", "7"};
    QTest::newRow("leading tabs") << "\t\t12.5" << QStringList{"12.5"};
    QTest::newRow("one field") << "abc" << QStringList{"abc"};
    QTest::newRow("separator alone") << "\t" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("spaces stay in a field") << "1 2\t3" << QStringList{"1 2", "3"};
}

void TestLogFileReader::splitFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(fieldTexts(text), fields);
}

void TestLogFileReader::parseTimestamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("days");
    const double at083005 = Jan15 + (8 * 3600 + 30 * 60 + 5) * Second;
    QTest::newRow("full") << "2021-01-15-08:30:05" << true << at083005;
    QTest::newRow("followed by more text") << "2021-01-15-08:30:05\t12.5" << true << at083005;
    QTest::newRow("milliseconds") << "2021-01-15-08:30:05.250\t12.5" << true << at083005 + 0.25 * Second;
    QTest::newRow("tenths") << "2021-01-15-08:30:05.5" << true << at083005 + 0.5 * Second;
    QTest::newRow("digits beyond milliseconds") << "2021-01-15-08:30:05.1239" << true << at083005 + 0.123 * Second;
    QTest::newRow("a dot without digits") << "2021-01-15-08:30:05.x" << true << at083005;
    QTest::newRow("date alone is midnight") << "2021-01-15" << true << Jan15;
    QTest::newRow("hour alone") << "2021-01-15-08" << true << Jan15 + 8 * 3600 * Second;
    QTest::newRow("single digits") << "2021-1-5-8:3:5" << true << Jan15 - 10 + (8 * 3600 + 3 * 60 + 5) * Second;
    QTest::newRow("30 February") << "2021-02-30-10:00:00" << false << 0.0;
    QTest::newRow("month 13") << "2021-13-01" << false << 0.0;
    QTest::newRow("hour 24") << "2021-01-15-24:00:00" << false << 0.0;
    QTest::newRow("minute 60") << "2021-01-15-08:60:00" << false << 0.0;
    QTest::newRow("second 60") << "2021-01-15-08:00:60" << false << 0.0;
    QTest::newRow("year 0") << "0000-01-01" << false << 0.0;
    QTest::newRow("a number") << "12.5" << false << 0.0;
    QTest::newRow("a year alone") << "2021" << false << 0.0;
    QTest::newRow("a word") << "Flow" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestLogFileReader::parseTimestamp()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, days);
    double time = -1;
    QCOMPARE(LogFileReader::parseTimestamp(text, time), valid);
    if (valid)
        QVERIFY2(qAbs(time - days) < 1e-9, qPrintable(QString::number(time, 'f', 10)));
}

void TestLogFileReader::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "12.5" << true << 12.5;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("plus sign") << "+4.25" << true << 4.25;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::newRow("spaces around") << " 7 " << true << 7.0;
    QTest::newRow("comma is no separator") << "1,5" << false << 0.0;
    QTest::newRow("unit") << "\u00b0C" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("infinity") << "1e999" << false << 0.0;
}

void TestLogFileReader::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> parsed = LogFileReader::parseNumber(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestLogFileReader::classify_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("timestamped");
    QTest::addColumn<bool>("unitColumn");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("seriesCount");
    const int tsv = int(LogFileReader::Kind::TabSeparated);
    const int dataLog = int(LogFileReader::Kind::DataLog);
    QTest::newRow("timestamp, two values, unit")
        << QStringList{"2021-01-15-10:20:30\t12.5\t7\t\u00b0C"} << tsv << true << true << 4 << 2;
    QTest::newRow("two values") << QStringList{"12.5\t7", "13\t8"} << tsv << false << false << 2 << 2;
    QTest::newRow("data log") << QStringList{"Flow", "m3/h", "1", "1;44211.5;12.5"} << dataLog << false << false
                              << 0 << 0;
    QTest::newRow("data log, whatever its first line")
        << QStringList{"12.5\t7", "1", "2", "1;44211.5;3"} << dataLog << false << false << 0 << 0;
    QTest::newRow("data log header only") << QStringList{"Flow", "m3/h", "1"} << tsv << false << true << 1 << 0;
    QTest::newRow("fourth line without semicolon")
        << QStringList{"1\t2", "3\t4", "5\t6", "7\t8"} << tsv << false << false << 2 << 2;
    QTest::newRow("empty first line") << QStringList{""} << tsv << false << true << 0 << -1;
    QTest::newRow("invalid date is a value column")
        << QStringList{"2021-02-30-10:00:00\t5"} << tsv << false << false << 2 << 2;
}

void TestLogFileReader::classify()
{
    QFETCH(QStringList, lines);
    QFETCH(int, kind);
    QFETCH(bool, timestamped);
    QFETCH(bool, unitColumn);
    QFETCH(int, fieldCount);
    QFETCH(int, seriesCount);
    LogFileReader reader;
    QCOMPARE(int(reader.classify(lines)), kind);
    QCOMPARE(reader.lineCount(), int(lines.size()));
    if (kind == int(LogFileReader::Kind::DataLog))
        return;
    QCOMPARE(reader.isTimestamped(), timestamped);
    QCOMPARE(reader.hasUnitColumn(), unitColumn);
    QCOMPARE(reader.fieldCount(), fieldCount);
    QCOMPARE(reader.seriesCount(), seriesCount);
}

void TestLogFileReader::timestampedColumnsBecomeDateTimeCurves()
{
    LogFileReader reader;
    reader.classify({"2021-01-15-10:20:30\t12.5\t7\t\u00b0C", "2021-01-15-10:20:31\t13.5\t8\t\u00b0C"});
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY2(build.ok(), qPrintable(build.error));
    QCOMPARE(build.series.size(), size_t(2));
    const double t0 = Jan15 + (10 * 3600 + 20 * 60 + 30) * Second;
    for (const LogSeries &series : build.series) {
        QVERIFY(series.xIsDateTime);
        QVERIFY(series.title.isEmpty());
        QCOMPARE(series.points.size(), size_t(2));
        QVERIFY(qAbs(series.points[0].x - t0) < 1e-9);
        QVERIFY(qAbs(series.points[1].x - (t0 + Second)) < 1e-9);
    }
    QCOMPARE(build.series[0].points[1].y, 13.5);
    QCOMPARE(build.series[1].points[0].y, 7.0);
}

void TestLogFileReader::untimedPointsAreNumberedInLineOrder()
{
    LogFileReader reader;
    reader.classify({"12.5\t7", "13\t\t8\t", "14\t9"});
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY2(build.ok(), qPrintable(build.error));
    QCOMPARE(build.series.size(), size_t(2));
    QVERIFY(!build.series[0].xIsDateTime);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(build.series[0].points[size_t(i)].x, double(i));
        QCOMPARE(build.series[1].points[size_t(i)].y, 7.0 + i);
    }
    QCOMPARE(build.series[0].points[2].y, 14.0);
}

void TestLogFileReader::limitValuesBecomeGaps()
{
    LogFileReader reader;
    reader.classify({"2021-01-15-00:00:01\t32767\t1", "2021-01-15-00:00:02\t-32768\t32766", "2021-01-15-00:00:03\t5\t2"});
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY2(build.ok(), qPrintable(build.error));
    const CurvePoints &first = build.series[0].points;
    QVERIFY(first[0].isNull);
    QVERIFY(first[1].isNull);
    QCOMPARE(first[0].y, 0.0);
    QVERIFY(qAbs(first[1].x - (Jan15 + 2 * Second)) < 1e-9); // the gap sits at its line's time
    QVERIFY(!first[2].isNull);
    const LogPoint drawn = build.series[1].points[1];
    QVERIFY(!drawn.isNull);
    QCOMPARE(drawn.y, 32766.0);
}

void TestLogFileReader::lineLackingOnlyTheUnitIsRead()
{
    LogFileReader reader;
    reader.classify({"1\t2\tbar", "3\t4", "5\t6\tbar\textra"});
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY2(build.ok(), qPrintable(build.error));
    QCOMPARE(build.series.size(), size_t(2));
    QCOMPARE(build.series[1].points[1].y, 4.0);
}

void TestLogFileReader::titleRowNamesTheCurvesAndKeepsLimitValues()
{
    // Kestrova's own export: curves read at other times, real 16-bit limits, a gap.
    LogFileReader reader;
    reader.classify({"Time\tFlow\tLevel",
                     "2021-01-15-00:00:01.000\t32767\t-",
                     "2021-01-15-00:00:02.500\t-\t-32768",
                     "2021-01-15-00:00:03.000\tgap\t4"});
    QVERIFY(reader.hasTitleRow());
    QCOMPARE(reader.seriesCount(), 2);
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY2(build.ok(), qPrintable(build.error));
    QCOMPARE(build.series[0].title, QStringLiteral("Flow"));
    QCOMPARE(build.series[1].title, QStringLiteral("Level"));
    const CurvePoints &flow = build.series[0].points;
    QCOMPARE(flow.size(), size_t(2));
    QVERIFY(!flow[0].isNull);
    QCOMPARE(flow[0].y, 32767.0);
    QVERIFY(flow[1].isNull);
    QVERIFY(qAbs(flow[1].x - (Jan15 + 3 * Second)) < 1e-9);
    const CurvePoints &level = build.series[1].points;
    QCOMPARE(level.size(), size_t(2));
    QCOMPARE(level[0].y, -32768.0);
    QVERIFY(!level[0].isNull);
    QVERIFY(qAbs(level[0].x - (Jan15 + 2.5 * Second)) < 1e-9);
    QVERIFY(build.series[0].xIsDateTime);
}

void TestLogFileReader::failingBuildGivesNoCurve_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("lineNamed");
    QTest::newRow("too few fields") << QStringList{"1\t2\t3", "4\t5\t6", "7\t8"} << "Line 3:";
    QTest::newRow("word in a value column") << QStringList{"1\t2", "3\tfour"} << "Line 2:";
    QTest::newRow("empty line") << QStringList{"1\t2", "", "3\t4"} << "Line 2:";
    QTest::newRow("comma decimal") << QStringList{"1.5\t2", "1,5\t2"} << "Line 2:";
    QTest::newRow("later line without timestamp")
        << QStringList{"2021-01-15-00:00:01\t1", "2021-01-15-00:00:02\t2", "3\t4"} << "Line 3:";
    QTest::newRow("30 February leads an untimed file")
        << QStringList{"2021-02-30-10:00:00\t5"} << "Line 1:";
    QTest::newRow("title row, line without time stamp") << QStringList{"Time\tA", "5"} << "Line 2:";
    QTest::newRow("title row, a word") << QStringList{"Time\tA", "2021-01-15-00:00:01\tfive"} << "Line 2:";
    // The marks of the title row's log mean nothing in another one.
    QTest::newRow("gap without title row") << QStringList{"1\t2", "gap\t4"} << "Line 2:";
}

void TestLogFileReader::failingBuildGivesNoCurve()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, lineNamed);
    LogFileReader reader;
    reader.classify(lines);
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY(!build.ok());
    QVERIFY(build.series.empty());
    QVERIFY2(build.error.startsWith(lineNamed), qPrintable(build.error));
}

void TestLogFileReader::emptyFirstLineGivesNothing()
{
    LogFileReader reader;
    reader.classify({"", "1\t2"});
    const LogFileReader::Build build = reader.buildSeries();
    QVERIFY(build.ok());
    QVERIFY(build.series.empty());
}

void TestLogFileReader::columnsBeyondWhatAChartTakesAreRefused_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("taken");
    QTest::newRow("as many as a chart takes") << MaxImportedSeries << true;
    QTest::newRow("one more") << MaxImportedSeries + 1 << false;
    QTest::newRow("a first line of 30000 numbers") << 30000 << false;
}

void TestLogFileReader::columnsBeyondWhatAChartTakesAreRefused()
{
    QFETCH(int, columns);
    QFETCH(bool, taken);
    const QString line = QStringList(columns, QStringLiteral("1")).join(QLatin1Char('\t'));
    LogFileReader reader;
    reader.classify({line, line});
    const LogFileReader::Build build = reader.buildSeries();
    QCOMPARE(build.ok(), taken);
    QCOMPARE(build.series.size(), size_t(taken ? columns : 0));
    if (!taken)
        QCOMPARE(build.error, tooManySeriesText(columns));
}

QTEST_APPLESS_MAIN(TestLogFileReader)
#include "tst_logfilereader.moc"
