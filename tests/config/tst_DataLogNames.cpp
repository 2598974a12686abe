/*
 * Checks how numbered log folders and files are named, found and walked in order. NumberedName
 * splits a name into base and number, lastDataLogFolder and dataLogFilesOf look up what is on disk
 * for one channel, and LogFileRun takes a chosen file and lists the files that follow it, folder
 * after folder. The lookups work on small files written below temporary folders, and the expected
 * lists are relative to a root, with their order checked too.
 */
#include "config/datalog/DataLogNames.h"
#include "config/datalog/LogFileRun.h"
#include "tests/config/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the missing parent folders first, so a test can name a file in a folder that does not
// exist yet.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeBytes(path, content);
}

// Paths relative to root keep the random name of the temporary folder out of the expected lists.
QStringList fileNames(const QString &root, const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QDir(root).relativeFilePath(path);
    return names;
}

} // namespace

class TestDataLogNames : public QObject {
    Q_OBJECT
private slots:
    void numberedName_data();
    void numberedName();
    void loggingGoesOnInTheLastFolder_data();
    void loggingGoesOnInTheLastFolder();
    void filesOfAFolderEndAtTheFirstGap();
    void runStart_data();
    void runStart();
    void runWalksFilesThenFolders();
    void runFromFileZeroStartsAtOne();
    void runOfAChannelWithUnderscores();
    void gapEndsTheFolder();

private:
    // Shared by the test functions and removed with the object. Tests that write here use a
    // subfolder of their own, such as "files" or "gap", so that they do not find each other's
    // logs.
    QTemporaryDir dir;
};

void TestDataLogNames::numberedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "Tank_12" << true << "Tank" << 12;
    // The last underscore divides the name; dividing at the first would leave "A_7", which is no
    // number.
    QTest::newRow("underscores in the base") << "Tank_A_7" << true << "Tank_A" << 7;
    QTest::newRow("leading zeros") << "Tank_007" << true << "Tank" << 7;
    // Nine digits are the limit. The ten digits of the next row would still fit a 32-bit int, but
    // are refused by their count, which rules out overflow without looking at the value.
    QTest::newRow("nine digits") << "Tank_999999999" << true << "Tank" << 999999999;
    QTest::newRow("ten digits") << "Tank_1234567890" << false << "" << 0;
    QTest::newRow("no number") << "Tank_" << false << "" << 0;
    QTest::newRow("a word") << "Tank_A" << false << "" << 0;
    QTest::newRow("a sign") << "Tank_-1" << false << "" << 0;
    QTest::newRow("no underscore") << "Tank12" << false << "" << 0;
}

void TestDataLogNames::numberedName()
{
    QFETCH(QString, name);
    QFETCH(bool, numbered);
    QFETCH(QString, base);
    QFETCH(int, number);
    const std::optional<NumberedName> split = NumberedName::split(name);
    QCOMPARE(split.has_value(), numbered);
    // Without a split there is no value to look into, and the base and number of such rows are
    // only fillers.
    if (!numbered)
        return;
    QCOMPARE(split->base, base);
    QCOMPARE(split->number, number);
    // Only the number is compared after the round trip, not the text: "Tank_007" gives 7, and the
    // zeros are not part of the number.
    QCOMPARE(NumberedName::split(split->text())->number, number);
}

void TestDataLogNames::loggingGoesOnInTheLastFolder_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("last");
    // With no folder at all the answer is 1, the same as when only folder 1 exists.
    QTest::newRow("none") << QStringList{} << 1;
    QTest::newRow("folder 1") << QStringList{"Flow_1"} << 1;
    QTest::newRow("folders 1 to 3") << QStringList{"Flow_1", "Flow_2", "Flow_3"} << 3;
    QTest::newRow("a gap ends them") << QStringList{"Flow_1", "Flow_2", "Flow_4"} << 2;
    // Folder 1 gone (moved away by hand): the numbering still goes on after folder 2.
    QTest::newRow("without folder 1") << QStringList{"Flow_2", "Flow_3"} << 3;
    // Both other names begin with "Flow" and end in 2, so matching by prefix alone would give 2
    // instead of 1.
    QTest::newRow("other channels") << QStringList{"Flow_1", "Flow2_2", "Flows_2"} << 1;
}

void TestDataLogNames::loggingGoesOnInTheLastFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(int, last);
    // A new folder for each row, as folders left from an earlier row would change the numbering
    // found.
    QTemporaryDir logs;
    for (const QString &folder : folders)
        QVERIFY(QDir(logs.path()).mkpath(folder));
    QCOMPARE(lastDataLogFolder(logs.path(), QStringLiteral("Flow")), last);
}

void TestDataLogNames::filesOfAFolderEndAtTheFirstGap()
{
    const QString root = dir.filePath(QStringLiteral("files"));
    for (int file : {1, 2, 4})
        writeFile(dataLogFilePath(root, QStringLiteral("Flow"), 3, file), "x");
    // File 0 exists but is not expected in the list, which begins at 1; file 4 is left out because
    // 3 is missing.
    writeFile(dataLogFilePath(root, QStringLiteral("Flow"), 3, 0), "x");
    QCOMPARE(fileNames(root, dataLogFilesOf(root, QStringLiteral("Flow"), 3)),
             (QStringList{"Flow_3/Flow_1.txt", "Flow_3/Flow_2.txt"}));
    // A folder that was never made gives an empty list.
    QVERIFY(dataLogFilesOf(root, QStringLiteral("Flow"), 4).isEmpty());
}

void TestDataLogNames::runStart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("file");
    // None of these paths exist on disk: a run is accepted or refused by the names alone. The
    // folder number comes from the last folder and the file number from the file name, here 2 and
    // 5.
    QTest::newRow("plain") << "Logs/Tank_2/Tank_5.txt" << true << 2 << 5;
    // File 0 is accepted as a start but moved on to file 1.
    QTest::newRow("file 0") << "Logs/Tank_2/Tank_0.txt" << true << 2 << 1;
    QTest::newRow("underscores in the name") << "Logs/Tank_A_7/Tank_A_5.txt" << true << 7 << 5;
    QTest::newRow("xls") << "Logs/Tank_1/Tank_3.xls" << true << 1 << 3;
    QTest::newRow("name without number") << "Logs/Tank_2/Tank.txt" << false << 0 << 0;
    QTest::newRow("name ending in a word") << "Logs/Tank_2/Tank_A.txt" << false << 0 << 0;
    QTest::newRow("folder without number") << "Logs/Tanks/Tank_5.txt" << false << 0 << 0;
}

void TestDataLogNames::runStart()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QFETCH(int, folder);
    QFETCH(int, file);
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(dir.filePath(path), error);
    QCOMPARE(run.has_value(), valid);
    if (!valid) {
        // A refused path has to come with a message for the user of the run.
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(run->firstFolder(), folder);
    QCOMPARE(run->firstFile(), file);
}

void TestDataLogNames::runWalksFilesThenFolders()
{
    const QString root = dir.filePath(QStringLiteral("walk/deep/er/Logs"));
    // The start is Tank_5, so Tank_4 before it must stay out, and Other_7 belongs to another name.
    // After Tank_6 the walk turns to folder 3 and begins again at file 1.
    for (const char *name : {"Tank_2/Tank_4.txt", "Tank_2/Tank_5.txt", "Tank_2/Tank_6.txt", "Tank_3/Tank_1.txt",
                             "Tank_3/Tank_2.txt", "Tank_4/Tank_1.txt", "Tank_6/Tank_1.txt", "Tank_2/Other_7.txt"})
        writeFile(root + QLatin1Char('/') + QLatin1String(name), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/Tank_2/Tank_5.txt"), error);
    // Has to come before run is used: on failure it leaves the test and shows the error.
    QVERIFY2(run, qPrintable(error));
    // Tank_5 is missing there: folder 5 ends the walk, folder 6 is never reached.
    QCOMPARE(fileNames(root, run->files()),
             (QStringList{"Tank_2/Tank_5.txt", "Tank_2/Tank_6.txt", "Tank_3/Tank_1.txt", "Tank_3/Tank_2.txt",
                          "Tank_4/Tank_1.txt"}));
}

void TestDataLogNames::runFromFileZeroStartsAtOne()
{
    const QString root = dir.filePath(QStringLiteral("zero"));
    writeFile(root + QStringLiteral("/Tank_1/Tank_1.txt"), "x");
    writeFile(root + QStringLiteral("/Tank_1/Tank_2.txt"), "x");
    QString error;
    // Tank_0.txt is not on disk, so the run must not take its absence for a gap that ends folder
    // 1.
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/Tank_1/Tank_0.txt"), error);
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(fileNames(root, run->files()), (QStringList{"Tank_1/Tank_1.txt", "Tank_1/Tank_2.txt"}));
}

void TestDataLogNames::runOfAChannelWithUnderscores()
{
    const QString root = dir.filePath(QStringLiteral("under"));
    // The base is "Tank_A" in both folder and file. The walk starts at file 5 and needs that same
    // base to find file 1 of folder 2.
    writeFile(root + QStringLiteral("/Tank_A_1/Tank_A_5.txt"), "x");
    writeFile(root + QStringLiteral("/Tank_A_2/Tank_A_1.txt"), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/Tank_A_1/Tank_A_5.txt"), error);
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(fileNames(root, run->files()), (QStringList{"Tank_A_1/Tank_A_5.txt", "Tank_A_2/Tank_A_1.txt"}));
}

void TestDataLogNames::gapEndsTheFolder()
{
    const QString root = dir.filePath(QStringLiteral("gap"));
    writeFile(root + QStringLiteral("/P_1/P_1.txt"), "x");
    // File 2 is missing, so file 3 is not reached, but a gap among the files ends only this
    // folder: the walk still goes on to P_2.
    writeFile(root + QStringLiteral("/P_1/P_3.txt"), "x");
    writeFile(root + QStringLiteral("/P_2/P_1.txt"), "x");
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(root + QStringLiteral("/P_1/P_1.txt"), error);
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(fileNames(root, run->files()), (QStringList{"P_1/P_1.txt", "P_2/P_1.txt"}));
}

QTEST_GUILESS_MAIN(TestDataLogNames)
#include "tst_DataLogNames.moc"
