#include "charts/files/CsvTable.h"
#include "charts/model/ImportLimits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <bit>
#include <cmath>

namespace {
constexpr double Jan15 = 44211; // 15 Jan 2021 in days since 30 Dec 1899
constexpr double Second = 1.0 / 86400.0;
using Column = std::vector<std::optional<double>>;
} // namespace

class TestCsvTable : public QObject {
    Q_OBJECT
private slots:
    void readsColumnsAndRows();
    void dateForms_data();
    void dateForms();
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
    QVERIFY(qAbs(table.x[0] - t0) < 1e-9);
    QVERIFY(qAbs(table.x[1] - (t0 + Second)) < 1e-9);
    QCOMPARE(table.values[0], (Column{12.5, 13}));
    QCOMPARE(table.values[1], (Column{3, 4.5}));
}

void TestCsvTable::dateForms_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("dd.mm.yyyy") << "15.01.2021";
    QTest::newRow("dd/mm/yyyy") << "15/01/2021";
    QTest::newRow("yyyy-mm-dd") << "2021-01-15";
    QTest::newRow("single digits") << "15.1.2021";
}

void TestCsvTable::dateForms()
{
    QFETCH(QString, date);
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tV\n00:00:00\t%1\t1\n").arg(date));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.x, std::vector<double>{Jan15});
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
    QCOMPARE(table.values[1], Column{2});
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
    QVERIFY(!table.values[0][0]);
    QCOMPARE(table.values[0][1], 2.0);
    QVERIFY(table.values[0][2] && std::isnan(*table.values[0][2]));
    QCOMPARE(table.values[0][3], 4.0);
    QCOMPARE(table.values[1][0], 0.0);
    QVERIFY(!table.values[1][1]);
    QCOMPARE(table.values[1][2], 3.0);
    QVERIFY(table.values[1][3] && std::isnan(*table.values[1][3]));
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
    for (const Column &column : table.values) {
        QCOMPARE(column.size(), size_t(4));
        for (int row : {1, 2})
            QVERIFY(column[size_t(row)] && std::isnan(*column[size_t(row)]));
    }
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
}

void TestCsvTable::lastLineWithoutLineEndCounts()
{
    const CsvTable table = parseCsvTable(QStringLiteral("T\tD\tA\n00:00:00\t15.01.2021\t1\n00:00:01\t15.01.2021\t2"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    QCOMPARE(table.values[0], (Column{1, 2}));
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
    QCOMPARE(most.values.back(), Column{1});
    const CsvTable tooMany = table(MaxImportedSeries + 1);
    QCOMPARE(tooMany.error, tooManySeriesText(MaxImportedSeries + 1));
    QVERIFY(tooMany.titles.isEmpty());
    QCOMPARE(tooMany.rowCount(), 0);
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
    QVERIFY(table.values.front().empty());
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
    const CsvTable read = readCsvTable(file.fileName());
    const CsvTable parsed = parseCsvTable(QString::fromLatin1(text));
    QCOMPARE(read.error, parsed.error);
    QCOMPARE(read.titles, parsed.titles);
    QCOMPARE(read.rowCount(), parsed.rowCount());
    QVERIFY(read.x == parsed.x);
    for (size_t column = 0; column < parsed.values.size(); ++column)
        for (size_t row = 0; row < parsed.values[column].size(); ++row) {
            const std::optional<double> &a = read.values[column][row], &b = parsed.values[column][row];
            QVERIFY(a.has_value() == b.has_value() && (!a || std::bit_cast<quint64>(*a) == std::bit_cast<quint64>(*b)));
        }
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "tst_csvtable.moc"
