#include "charts/logs/LogFileLoad.h"
#include "charts/logs/LogFileRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

QStringList fileNames(const QString &root, const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QDir(root).relativeFilePath(path);
    return names;
}

} // namespace

class TestLogFileLoad : public QObject {
    Q_OBJECT
private slots:
    void textLines_data();
    void textLines();
    void dataLogIsReadWithTheWritersSeparator_data();
    void dataLogIsReadWithTheWritersSeparator();
    void damagedRecordIsLeftOut();
    void decimalsLineMustBeAnInteger();
    void dataLogWithoutAReadableRecordFails();
    void threeLineDataLogIsATabSeparatedLogWithoutCurves();
    void tabSeparatedFailureNamesTheLine();
    void unreadableFileIsReported();
    void runStart_data();
    void runStart();
    void runWalksFilesThenFolders();
    void runFromFileZeroStartsAtOne();
    void runOfAChannelWithUnderscores();
    void gapEndsTheFolder();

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

void TestLogFileLoad::runStart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("file");
    QTest::newRow("plain") << "Logs/Tank_2/Tank_5.txt" << true << 2 << 5;
    QTest::newRow("file 0") << "Logs/Tank_2/Tank_0.txt" << true << 2 << 1;
    QTest::newRow("underscores in the name") << "Logs/Tank_A_7/Tank_A_5.txt" << true << 7 << 5;
    QTest::newRow("xls") << "Logs/Tank_1/Tank_3.xls" << true << 1 << 3;
    QTest::newRow("name without number") << "Logs/Tank_2/Tank.txt" << false << 0 << 0;
    QTest::newRow("name ending in a word") << "Logs/Tank_2/Tank_A.txt" << false << 0 << 0;
    QTest::newRow("folder without number") << "Logs/Tanks/Tank_5.txt" << false << 0 << 0;
}

void TestLogFileLoad::runStart()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QFETCH(int, folder);
    QFETCH(int, file);
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(dir.filePath(path), error);
    QCOMPARE(run.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(run->firstFolder(), folder);
    QCOMPARE(run->firstFile(), file);
}

void TestLogFileLoad::runWalksFilesThenFolders()
{
    const QString root = dir.filePath(QStringLiteral("walk/deep/er/Logs"));
    for (const char *name : {"Tank_2/Tank_4.txt", "Tank_2/Tank_5.txt", "Tank_2/Tank_6.txt", "Tank_3/Tank_1.txt",
                             "Tank_3/Tank_2.txt", "Tank_4/Tank_1.txt", "Tank_6/Tank_1.txt", "Tank_2/Other_7.txt"})
        writeFile(root + QLatin1Char('/') + QLatin1String(name), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/Tank_2/Tank_5.txt"), error);
    QVERIFY2(run, qPrintable(error));
    // Tank_5 is missing there: folder 5 ends the walk, folder 6 is never reached.
    QCOMPARE(fileNames(root, run->files()),
             (QStringList{"Tank_2/Tank_5.txt", "Tank_2/Tank_6.txt", "Tank_3/Tank_1.txt", "Tank_3/Tank_2.txt",
                          "Tank_4/Tank_1.txt"}));
}

void TestLogFileLoad::runFromFileZeroStartsAtOne()
{
    const QString root = dir.filePath(QStringLiteral("zero"));
    writeFile(root + QStringLiteral("/Tank_1/Tank_1.txt"), "x");
    writeFile(root + QStringLiteral("/Tank_1/Tank_2.txt"), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/Tank_1/Tank_0.txt"), error);
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(fileNames(root, run->files()), (QStringList{"Tank_1/Tank_1.txt", "Tank_1/Tank_2.txt"}));
}

void TestLogFileLoad::runOfAChannelWithUnderscores()
{
    const QString root = dir.filePath(QStringLiteral("under"));
    writeFile(root + QStringLiteral("/Tank_A_1/Tank_A_5.txt"), "x");
    writeFile(root + QStringLiteral("/Tank_A_2/Tank_A_1.txt"), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/Tank_A_1/Tank_A_5.txt"), error);
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(fileNames(root, run->files()), (QStringList{"Tank_A_1/Tank_A_5.txt", "Tank_A_2/Tank_A_1.txt"}));
}

void TestLogFileLoad::gapEndsTheFolder()
{
    const QString root = dir.filePath(QStringLiteral("gap"));
    writeFile(root + QStringLiteral("/P_1/P_1.txt"), "x");
    writeFile(root + QStringLiteral("/P_1/P_3.txt"), "x");
    writeFile(root + QStringLiteral("/P_2/P_1.txt"), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/P_1/P_1.txt"), error);
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(fileNames(root, run->files()), (QStringList{"P_1/P_1.txt", "P_2/P_1.txt"}));
}

QTEST_GUILESS_MAIN(TestLogFileLoad)
#include "tst_logfileload.moc"
