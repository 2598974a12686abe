#include "charts/files/CsvTable.h"
#include "charts/logs/ParallelTableRead.h"
#include "charts/model/ImportLimits.h"
#include "tests/charts/support/TableFingerprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <bit>

namespace {
constexpr double Jan15 = 44211; // 15 Jan 2021 in days since 30 Dec 1899
constexpr double Second = 1.0 / 86400.0;
const double Gap = CurvePoints::gapValue();
using Values = std::vector<double>;

// A column's X and its stored values, bit for bit (a gap is CurvePoints' own NaN).
std::vector<double> xOf(const CurvePoints &points)
{
    std::vector<double> x;
    for (const QCPGraphData &point : points.stored())
        x.push_back(point.key);
    return x;
}

std::vector<quint64> bitsOf(const Values &values)
{
    std::vector<quint64> bits;
    for (const double value : values)
        bits.push_back(std::bit_cast<quint64>(value));
    return bits;
}

std::vector<quint64> valueBits(const CurvePoints &points)
{
    Values values;
    for (const QCPGraphData &point : points.stored())
        values.push_back(point.value);
    return bitsOf(values);
}

std::vector<double> seconds(std::initializer_list<int> offsets)
{
    std::vector<double> x;
    for (const int offset : offsets)
        x.push_back(Jan15 + offset * Second);
    return x;
}

} // namespace

class TestCsvTable : public QObject {
    Q_OBJECT
private slots:
    void readsColumnsAndRows();
    void dateForms_data();
    void dateForms();
    void timeForms_data();
    void timeForms();
    void badCellNamesItsLine_data();
    void badCellNamesItsLine();
    void leadingNumber_data();
    void leadingNumber();
    void headerEndsAtItsFirstEmptyCell();
    void emptyCellIsNoPointAndGapIsAGap();
    void rowWithoutAnyValueIsAGapInEveryColumn();
    void headerWithoutDataHasNoRows_data();
    void headerWithoutDataHasNoRows();
    void lastLineWithoutLineEndCounts();
    void columnsBeyondWhatAChartTakesAreRefused();
    void rowsFarShorterThanTheHeaderAreRefused();
    void fileReadInPiecesIsTheTableOfItsText_data();
    void fileReadInPiecesIsTheTableOfItsText();
};

void TestCsvTable::readsColumnsAndRows()
{
    const CsvTable table = parseCsvTable(QStringLiteral("Time\tDate\tFlow\tLevel\r\n"
                                                        "08:30:05\t15.01.2021\t12.5\t3\r\n"
                                                        "08:30:06\t15.01.2021\t13\t4.5\r\n"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.titles, (QStringList{"Flow", "Level"})); // no CR left on the last title
    QCOMPARE(table.rowCount(), 2);
    const double t0 = Jan15 + (8 * 3600 + 30 * 60 + 5) * Second;
    const std::vector<double> x = xOf(table.columns[0]);
    QCOMPARE(x.size(), size_t(2));
    QVERIFY(qAbs(x[0] - t0) < 1e-9);
    QVERIFY(qAbs(x[1] - (t0 + Second)) < 1e-9);
    QVERIFY(xOf(table.columns[1]) == x);
    QCOMPARE(valueBits(table.columns[0]), bitsOf({12.5, 13}));
    QCOMPARE(valueBits(table.columns[1]), bitsOf({3, 4.5}));
}

void TestCsvTable::dateForms_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("dd.mm.yyyy") << "15.01.2021";
    QTest::newRow("dd/mm/yyyy") << "15/01/2021";
    QTest::newRow("yyyy-mm-dd") << "2021-01-15";
    QTest::newRow("single digits") << "15.1.2021";
    QTest::newRow("single digits with slashes") << "15/1/2021";
    QTest::newRow("single-digit month first") << "2021-1-15";
    QTest::newRow("spaces around") << "  2021-01-15 ";
}

void TestCsvTable::dateForms()
{
    QFETCH(QString, date);
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tV\n00:00:00\t%1\t1\n").arg(date));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(xOf(table.columns[0]), std::vector<double>{Jan15});
}

void TestCsvTable::timeForms_data()
{
    // The common forms are read apart from the general reader: both must agree.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QTime>("time"); // invalid: the row is refused
    QTest::newRow("two-digit hour") << "08:30:05" << QTime(8, 30, 5);
    QTest::newRow("one-digit hour") << "8:30:05" << QTime(8, 30, 5);
    QTest::newRow("midnight") << "0:00:00" << QTime(0, 0);
    QTest::newRow("last second") << "23:59:59" << QTime(23, 59, 59);
    QTest::newRow("milliseconds") << "7:08:09.010" << QTime(7, 8, 9, 10);
    QTest::newRow("last millisecond") << "23:59:59.999" << QTime(23, 59, 59, 999);
    QTest::newRow("hours and minutes") << "12:30" << QTime(12, 30);
    QTest::newRow("one-digit seconds") << "12:30:5" << QTime::fromString("12:30:5", "H:mm:ss");
    QTest::newRow("hour 24") << "24:00:00" << QTime();
    QTest::newRow("minute 60") << "12:60:00" << QTime();
    QTest::newRow("second 60") << "12:00:60" << QTime();
    QTest::newRow("three-digit hour") << "123:00:00" << QTime();
    QTest::newRow("letters") << "12:3a:00" << QTime();
    QTest::newRow("cut short milliseconds") << "12:30:00." << QTime::fromString("12:30:00.", "H:mm:ss.zzz");
}

void TestCsvTable::timeForms()
{
    QFETCH(QString, cell);
    QFETCH(QTime, time);
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tV\n%1\t15.01.2021\t1\n").arg(cell));
    if (!time.isValid()) {
        QCOMPARE(table.error, QStringLiteral("Line 2: '%1' is not a valid time.").arg(cell));
        return;
    }
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(xOf(table.columns[0]), std::vector<double>{Jan15 + time.msecsSinceStartOfDay() / 86400000.0});
}

void TestCsvTable::badCellNamesItsLine_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("named");
    QTest::newRow("month 13") << "00:00:00\t15.13.2021\t1" << "'15.13.2021'";
    QTest::newRow("words") << "00:00:00\tyesterday\t1" << "'yesterday'";
    QTest::newRow("time") << "25:00:00\t15.01.2021\t1" << "'25:00:00'";
    QTest::newRow("no date cell") << "00:00:00" << "''";
}

void TestCsvTable::badCellNamesItsLine()
{
    QFETCH(QString, row);
    QFETCH(QString, named);
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tV\n00:00:00\t15.01.2021\t1\n%1\n").arg(row));
    QVERIFY(!table.ok());
    QVERIFY2(table.error.startsWith(QStringLiteral("Line 3:")), qPrintable(table.error));
    QVERIFY2(table.error.contains(named), qPrintable(table.error));
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columns.size(), size_t(1));
    QVERIFY(table.columns[0].empty());
}

void TestCsvTable::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("number") << "12.5" << 12.5;
    QTest::newRow("with a unit") << "12.5bar" << 12.5;
    QTest::newRow("with a CR") << "7\r" << 7.0;
    QTest::newRow("comma stops it") << "1,5" << 1.0;
    QTest::newRow("negative exponent") << "-2e-1" << -0.2;
    QTest::newRow("word") << "n/a" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestCsvTable::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(::leadingNumber(text), value);
}

void TestCsvTable::headerEndsAtItsFirstEmptyCell()
{
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tA\tB\t\tC\n00:00:00\t15.01.2021\t1\t2\t3\t4\n"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.titles, (QStringList{"A", "B"}));
    QCOMPARE(table.columns.size(), size_t(2));
    QCOMPARE(valueBits(table.columns[1]), bitsOf({2}));
}

void TestCsvTable::emptyCellIsNoPointAndGapIsAGap()
{
    // Two curves read at other times: each row has a value of one of them. A missing last
    // cell is no point either; a cell with text but no number stays 0.
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tA\tB\n"
                                                        "00:00:00\t15.01.2021\t\tx\n"
                                                        "00:00:01\t15.01.2021\t2\n"
                                                        "00:00:02\t15.01.2021\tGap\t3\n"
                                                        "00:00:03\t15.01.2021\t4\tgap\n"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(xOf(table.columns[0]), seconds({1, 2, 3}));
    QCOMPARE(valueBits(table.columns[0]), bitsOf({2, Gap, 4}));
    QCOMPARE(xOf(table.columns[1]), seconds({0, 2, 3}));
    QCOMPARE(valueBits(table.columns[1]), bitsOf({0, 3, Gap}));
}

void TestCsvTable::rowWithoutAnyValueIsAGapInEveryColumn()
{
    // So tables written before "gap" was, which left a gap's cell empty, keep their gaps.
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tA\tB\n"
                                                        "00:00:00\t15.01.2021\t1\t5\n"
                                                        "00:00:01\t15.01.2021\t\t\n"
                                                        "00:00:02\t15.01.2021\n"
                                                        "00:00:03\t15.01.2021\t2\t6\n"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.columns.size(), size_t(2));
    for (const CurvePoints &column : table.columns)
        QCOMPARE(xOf(column), seconds({0, 1, 2, 3}));
    QCOMPARE(valueBits(table.columns[0]), bitsOf({1, Gap, Gap, 2}));
    QCOMPARE(valueBits(table.columns[1]), bitsOf({5, Gap, Gap, 6}));
}

void TestCsvTable::headerWithoutDataHasNoRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("header line") << "T\tD\tA\tB\r\n";
    QTest::newRow("header without line end") << "T\tD\tA\tB";
    QTest::newRow("blank lines after it") << "T\tD\tA\tB\r\n\r\n\r\n";
}

void TestCsvTable::headerWithoutDataHasNoRows()
{
    QFETCH(QString, text);
    const CsvTable table = parseCsvTable(text);
    QVERIFY(table.ok());
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.titles, (QStringList{"A", "B"}));
    QCOMPARE(table.columns.size(), size_t(2));
    QVERIFY(table.columns[0].empty() && table.columns[1].empty());
}

void TestCsvTable::lastLineWithoutLineEndCounts()
{
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tA\n00:00:00\t15.01.2021\t1\n00:00:01\t15.01.2021\t2"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(valueBits(table.columns[0]), bitsOf({1, 2}));
    QCOMPARE(xOf(table.columns[0]), seconds({0, 1}));
}

void TestCsvTable::columnsBeyondWhatAChartTakesAreRefused()
{
    const auto table = [](int columns) {
        const QString values = QStringList(columns, QStringLiteral("1")).join(QLatin1Char('\t'));
        QStringList titles;
        for (int i = 0; i < columns; ++i)
            titles << QStringLiteral("S%1").arg(i);
        return parseCsvTable(QStringLiteral("T\tD\t%1\n00:00:00\t15.01.2021\t%2\n").arg(titles.join('\t'), values));
    };
    const CsvTable most = table(MaxImportedSeries);
    QVERIFY2(most.ok(), qPrintable(most.error));
    QCOMPARE(most.titles.size(), MaxImportedSeries);
    QCOMPARE(valueBits(most.columns.back()), bitsOf({1}));
    const CsvTable tooMany = table(MaxImportedSeries + 1);
    QCOMPARE(tooMany.error, tooManySeriesText(MaxImportedSeries + 1));
    QVERIFY(tooMany.titles.isEmpty());
    QCOMPARE(tooMany.rowCount(), 0);
    QVERIFY(tooMany.columns.empty());
}

void TestCsvTable::rowsFarShorterThanTheHeaderAreRefused()
{
    // Rows that name a time and a date and leave every value out: read as gaps, 280 kB
    // of them would have made a chart of 2 * 10^7 points.
    QString text = QStringLiteral("T\tD\t") + QStringList(1000, QStringLiteral("V")).join(QLatin1Char('\t')) + '\n';
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("0:00\t1.1.2021\n");
    const CsvTable table = parseCsvTable(text);
    QVERIFY(!table.ok());
    QVERIFY2(table.error.contains(QStringLiteral("far fewer cells than the 1002 columns")), qPrintable(table.error));
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columns.size(), size_t(1000));
    QVERIFY(table.columns.front().empty());
}

void TestCsvTable::fileReadInPiecesIsTheTableOfItsText_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("whole") << QByteArray("23:59:59\t15.01.2021\t7\t\r\n");
    QTest::newRow("a bad row far in") << QByteArray("23:59:59\tsoon\t7\t8\r\n01:00:00\t15.01.2021\t1\t2\r\n");
    QTest::newRow("no line end at the end") << QByteArray("23:59:59\t15.01.2021\tgap\t-4");
}

void TestCsvTable::fileReadInPiecesIsTheTableOfItsText()
{
    // Several pieces of the file's lines, the cut between two of them anywhere in a row.
    QFETCH(QByteArray, tail);
    QByteArray text = "Time\tDate\tFlow\tLevel\r\n";
    for (int row = 0; text.size() < 3 * 1024 * 1024; ++row)
        text += QTime(0, 0).addSecs(row % 86400).toString("hh:mm:ss").toLatin1() + "\t15.01.2021\t" +
                QByteArray::number(row * 0.5) + (row % 7 == 3 ? "\t\r\n" : "\t" + QByteArray::number(row % 13) + "\r\n");
    text += tail;
    QTemporaryDir dir;
    QFile file(dir.filePath("table.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // One thread reading the whole file as one part.
    const std::optional<CsvTable> read =
        ParallelTableRead::read(file.fileName(), {1, qint64(1) << 40});
    QVERIFY(read);
    const CsvTable parsed = parseCsvTable(QString::fromLatin1(text));
    QVERIFY(parsed.rowCount() > 100000 || !parsed.ok());
    QCOMPARE(read->error, parsed.error);
    QCOMPARE(read->titles, parsed.titles);
    QCOMPARE(read->rowCount(), parsed.rowCount());
    QVERIFY(tableFingerprint(*read) == tableFingerprint(parsed));
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "tst_csvtable.moc"
