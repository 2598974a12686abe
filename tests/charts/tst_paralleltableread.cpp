#include "charts/files/CsvTable.h"
#include "charts/logs/ParallelTableRead.h"
#include "charts/model/ImportLimits.h"
#include "tests/charts/support/TableFingerprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Reading a table on many threads in many parts gives what one thread reading it
// whole gives, to the bit: points, gaps, rows, and the line an error names.
class TestParallelTableRead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsOneThread_data();
    void sameAsOneThread();
    void errorsNameTheLineOfTheFile_data();
    void errorsNameTheLineOfTheFile();
    void stopEndsTheReading();

private:
    QString write(const QString &name, const QByteArray &content);
    QTemporaryDir dir;
    QMap<QString, QByteArray> tables;
};

namespace {

// Rows a second apart with what a table may hold: CR LF and LF, blank lines, empty
// cells, gaps, rows without any value, cells with a unit, a few steps back in time.
QByteArray rows(int count, int firstSecond = 0)
{
    QByteArray text;
    for (int row = 0; row < count; ++row) {
        const int second = firstSecond + row - (row % 97 == 50 ? 30 : 0);
        const QByteArray time = QByteArray::number(second / 3600 % 24) + ':' + QByteArray::number(second / 60 % 60 + 100).mid(1) +
                                ':' + QByteArray::number(second % 60 + 100).mid(1);
        const QByteArray date = row % 5 == 1 ? "2021-01-15" : row % 5 == 2 ? "15/1/2021" : "15.01.2021";
        QByteArray line = time + '\t' + date;
        switch (row % 11) {
        case 3: line += "\t\t" + QByteArray::number(row); break;         // no point in the first column
        case 4: line += "\tgap\t" + QByteArray::number(-row) + "e-2"; break;
        case 5: line += "\t\t"; break;                                     // a gap in every column
        case 6: line += "\t" + QByteArray::number(row * 0.25) + "bar"; break; // no cell of the second column
        case 7: line = "  \t "; break;                                     // a blank line
        default: line += '\t' + QByteArray::number(row * 0.5) + "\t" + QByteArray::number(row % 13) + "\tignored";
        }
        text += line + (row % 3 == 0 ? "\n" : "\r\n");
        if (row % 41 == 0)
            text += "\r\n";
    }
    return text;
}

CsvTable oneThread(const QString &path)
{
    return *ParallelTableRead::read(path, {1, qint64(1) << 40});
}

} // namespace

QString TestParallelTableRead::write(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    tables[name] = content;
    return path;
}

void TestParallelTableRead::initTestCase()
{
    const QByteArray header = "Time\tDate\tFlow\tLevel\r\n";
    write("whole.csv", header + rows(1500));
    QByteArray noEnd = header + rows(1500);
    noEnd.chop(noEnd.endsWith("\r\n") ? 2 : 1);
    write("no line end.csv", noEnd);
    write("bad date far in.csv", header + rows(1200) + "23:59:59\tsoon\t7\t8\r\n" + rows(300, 40000));
    write("bad time in the last line.csv", header + rows(1400) + "25:00:00\t15.01.2021\t1");
    write("titles beyond ASCII.csv", "Zeit\tDatum\tDurchfluß m³/h\tStand\n" + rows(600) + "1:00:00\t15.01.2021\t4 m³\t5\n");
    // Rows that leave out the 500 columns the header names: refused where the cells
    // they stand for outnumber the file's bytes, far into the file.
    QByteArray wide = "T\tD";
    for (int i = 0; i < 500; ++i)
        wide += "\tV" + QByteArray::number(i);
    wide += '\n';
    for (int i = 0; i < 3000; ++i)
        wide += i % 9 == 4 ? "\r\n" : "0:00:01\t15.01.2021\n";
    write("rows far shorter.csv", wide);
    // A byte order mark at the start is no part of the header; one that starts a line
    // further on is that line's own, wherever the line starts a part.
    write("byte order marks.csv", "\xEF\xBB\xBF" + header + rows(700) + "\xEF\xBB\xBF" + rows(5));
    write("header only.csv", header);
    write("blank lines only.csv", header + "\r\n\n \r\n\t\n");
    write("empty.csv", "");
    QByteArray tooMany = "T\tD";
    for (int i = 0; i <= MaxImportedSeries; ++i)
        tooMany += "\tS" + QByteArray::number(i);
    write("too many columns.csv", tooMany + '\n' + rows(100));
}

void TestParallelTableRead::sameAsOneThread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("partBytes");
    const struct {
        int threads;
        qint64 partBytes;
    } settings[] = {{8, 7}, {16, 1}, {3, 64}, {1, 33}, {4, 1000}, {15, 4096}};
    for (auto table = tables.cbegin(); table != tables.cend(); ++table)
        for (const auto &[threads, partBytes] : settings)
            QTest::addRow("%s, %d threads, parts of %lld bytes", qPrintable(table.key()), threads, partBytes)
                << table.key() << threads << partBytes;
}

void TestParallelTableRead::sameAsOneThread()
{
    QFETCH(QString, name);
    QFETCH(int, threads);
    QFETCH(qint64, partBytes);
    const QString path = dir.filePath(name);
    const QByteArray alone = tableFingerprint(oneThread(path));
    // One thread is the table of the text, read line by line.
    QCOMPARE(alone, tableFingerprint(parseCsvTable(QString::fromUtf8(tables[name]))));
    const std::optional<CsvTable> parallel = ParallelTableRead::read(path, {threads, partBytes});
    QVERIFY(parallel);
    QCOMPARE(tableFingerprint(*parallel), alone);
}

void TestParallelTableRead::errorsNameTheLineOfTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // The rows before the bad one and the blank lines among them, after the header.
    const auto lineAfter = [](const QByteArray &text) { return int(text.count('\n')) + 2; };
    QTest::newRow("bad date") << "bad date far in.csv"
                              << QStringLiteral("Line %1: 'soon' is not a valid date (dd.mm.yyyy, dd/mm/yyyy or yyyy-mm-dd).")
                                     .arg(lineAfter(rows(1200)));
    QTest::newRow("bad time") << "bad time in the last line.csv"
                              << QStringLiteral("Line %1: '25:00:00' is not a valid time.").arg(lineAfter(rows(1400)));
    // 502 cells a row would take 502 bytes: the file's bytes allow that many rows.
    const qint64 size = QFileInfo(dir.filePath("rows far shorter.csv")).size();
    const qint64 mostRows = size / 500;
    qint64 line = 0; // of the row after mostRows rows, every ninth line blank
    for (qint64 row = 0; row <= mostRows; ++line)
        row += line % 9 != 4;
    line += 1; // from 1, after the header
    QTest::newRow("rows far shorter") << "rows far shorter.csv"
                                      << QStringLiteral("Line %1: the rows hold far fewer cells than the 502 columns "
                                                        "the header names; the table is damaged.").arg(line);
}

void TestParallelTableRead::errorsNameTheLineOfTheFile()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    for (const qint64 partBytes : {qint64(1) << 40, qint64(50), qint64(3)}) {
        const std::optional<CsvTable> table = ParallelTableRead::read(dir.filePath(name), {6, partBytes});
        QVERIFY(table);
        QCOMPARE(table->error, error);
        QCOMPARE(table->rowCount(), 0);
        for (const CurvePoints &column : table->columns)
            QVERIFY(column.empty());
    }
}

void TestParallelTableRead::stopEndsTheReading()
{
    int asked = 0;
    const std::optional<CsvTable> table =
        ParallelTableRead::read(dir.filePath("whole.csv"), {4, 100}, [&asked] { return ++asked > 3; });
    QVERIFY(!table);
    QCOMPARE(asked, 4);
    // Asked between parts only: a table of one part is read whole.
    QVERIFY(ParallelTableRead::read(dir.filePath("whole.csv"), {4, qint64(1) << 40}, [] { return false; }));
}

QTEST_GUILESS_MAIN(TestParallelTableRead)
#include "tst_paralleltableread.moc"
