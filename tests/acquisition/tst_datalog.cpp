#include "acquisition/logs/DataLog.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

const double Start = 44211.5; // 15 Jan 2021 12:00

// A sample as the log takes it: the log writes its time and text, never its value.
Sample logged(double time, const QString &text)
{
    return Sample{time, 23.5, text};
}

// Sample time `seconds` after Start, rounded like the worker's sample times.
double at(double seconds)
{
    return roundToLogTime(Start + seconds / 86400.0);
}

void prepareFreshChannel(ChannelSlot &slot, const QString &directory)
{
    slot.directory = directory;
    slot.channelName = QStringLiteral("Boiler");
    slot.titleName = QStringLiteral("Boiler outlet");
    slot.decimalsIndex = 1;
    slot.newFileInterval = 60;
    slot.newFolderInterval = 24;
    slot.folderNumber = 1;
    slot.fileNumber = 1;
    slot.folderStart = Start;
    slot.fileStart = 0;
    slot.lastFlush = 0;
}

QString logFile(const QString &directory, int folder, int file)
{
    return dataLogFilePath(directory, QStringLiteral("Boiler"), folder, file);
}

const QStringList Header = {QStringLiteral("Boiler"), QStringLiteral("Boiler outlet"), QStringLiteral("1")};

// Feeds one value per `stepSeconds` from `fromSeconds` up to `toSeconds`, the clock
// running with the sample times (`clockAheadSeconds` ahead of them).
void feed(ChannelSlot &slot, int &lineNumber, double fromSeconds, double toSeconds, double stepSeconds,
          double clockAheadSeconds = 0)
{
    for (int i = 0; fromSeconds + i * stepSeconds <= toSeconds + 1e-9; ++i) {
        const double s = fromSeconds + i * stepSeconds;
        appendLogSample(slot, lineNumber, logged(at(s), QStringLiteral("23.5")), at(s + clockAheadSeconds),
                        QStringLiteral("."));
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestDataLog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
    }
    void cleanup()
    {
        QVERIFY(dir.remove());
        dir = QTemporaryDir();
    }

    void paths_data();
    void paths();
    void firstValueStartsFirstFileWithHeader();
    void dataLine_data();
    void dataLine();
    void linesReachTheFileWithinTheDelay_data();
    void linesReachTheFileWithinTheDelay();
    void dueLinesAreWrittenWithoutANewValue();
    void flushNowWritesAtOnce();
    void tornLastLineStaysAndNewLinesStartAfresh_data();
    void tornLastLineStaysAndNewLinesStartAfresh();
    void exitFlushAddsNoRecord_data();
    void exitFlushAddsNoRecord();
    void newFileAfterInterval();
    void filesHoldTheMinutesTheySay_data();
    void filesHoldTheMinutesTheySay();
    void newFolderAfterIntervalRestartsNumbering();
    void existingFilesAreNeverTouched();
    void fullDiskKeepsLinesUntilItRecovers();
    void pendingLinesAreBounded();
    void lockedFileKeepsLinesPending();
    void unwritableDirectoryKeepsLinesPending();
    void readOnlyPlaceKeepsLinesPending_data();
    void readOnlyPlaceKeepsLinesPending();
    void flushDuringAppendsLosesNothing();

private:
    QTemporaryDir dir;
};

void TestDataLog::paths_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("dataLog");

    QTest::newRow("plain") << "/data" << "/data/Boiler_1/Boiler_1.txt";
    QTest::newRow("trailing separator") << "/data/" << "/data/Boiler_1/Boiler_1.txt";
}

void TestDataLog::paths()
{
    QFETCH(QString, directory);
    QFETCH(QString, dataLog);

    ChannelSlot slot;
    prepareFreshChannel(slot, directory);
    slot.fileNumber = 2; // file 1 started
    QCOMPARE(dataLogFilePath(slot), QDir::toNativeSeparators(dataLog));
    QCOMPARE(nextDataLogFilePath(slot), QDir::toNativeSeparators(QString(dataLog).replace("_1.txt", "_2.txt")));
}

void TestDataLog::firstValueStartsFirstFileWithHeader()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 0;

    QVERIFY(appendLogSample(slot, lineNumber, logged(at(0), QStringLiteral("23.5")), at(0), QStringLiteral(".")));

    QCOMPARE(logFileLines(logFile(dir.path(), 1, 1)), Header + QStringList{"0;44211.5000000000;23.5"});
    QCOMPARE(slot.fileNumber, 2);
    QCOMPARE(slot.fileStart, at(0));
    QCOMPARE(slot.lastFlush, at(0));
    QCOMPARE(lineNumber, 1);
    QVERIFY(slot.pendingLog.isEmpty());

    QFile file(logFile(dir.path(), 1, 1));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith("23.5\r\n"));
}

void TestDataLog::dataLine_data()
{
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<double>("sampleTime");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<QString>("line");

    QTest::newRow("example") << 1 << 44211.5 << "23.5" << "." << "1;44211.5000000000;23.5";
    QTest::newRow("comma separator") << 7 << 44211.25 << "-1,5" << "," << "7;44211,2500000000;-1,5";
    QTest::newRow("leading zeros") << 12 << 3.5 << "0" << "." << "12;00003.5000000000;0";
    QTest::newRow("ten decimals rounded") << 3 << 44211.123456789049 << "1" << "." << "3;44211.1234567890;1";
    const QString longValue = QString(80, QLatin1Char('9'));
    QTest::newRow("long value whole") << 123456 << 44211.5 << longValue << "."
                                      << "123456;44211.5000000000;" + longValue;
}

void TestDataLog::dataLine()
{
    QFETCH(int, lineNumber);
    QFETCH(double, sampleTime);
    QFETCH(QString, valueText);
    QFETCH(QString, decimalPoint);
    QFETCH(QString, line);

    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    slot.folderStart = sampleTime;
    int running = lineNumber;
    QVERIFY(appendLogSample(slot, running, logged(sampleTime, valueText), sampleTime, decimalPoint));

    QCOMPARE(logFileLines(logFile(dir.path(), 1, 1)), Header + QStringList{line});
    QCOMPARE(running, lineNumber + 1);
}

void TestDataLog::linesReachTheFileWithinTheDelay_data()
{
    QTest::addColumn<double>("stepSeconds");
    QTest::newRow("10 ms") << 0.01;
    QTest::newRow("100 ms") << 0.1;
    QTest::newRow("the delay") << LogWriteDelaySeconds;
    QTest::newRow("1 s") << 1.0;
    QTest::newRow("7 s") << 7.0;
}

// Whatever the read interval, a line waits in memory no longer than the write delay
// (here fed by values alone); lines that come faster go out together.
void TestDataLog::linesReachTheFileWithinTheDelay()
{
    QFETCH(double, stepSeconds);
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 0;
    const QString path = logFile(dir.path(), 1, 1);
    const double seconds = 20;

    int writes = 0;
    qsizetype lastSize = 0;
    for (int i = 0; i * stepSeconds <= seconds + 1e-9; ++i) {
        const double now = i * stepSeconds;
        feed(slot, lineNumber, now, now, stepSeconds);
        const QStringList lines = logFileLines(path).mid(Header.size());
        if (lines.size() != lastSize)
            ++writes;
        lastSize = lines.size();
        // Every line logged at least the delay ago is in the file, in order.
        const int old = int(std::floor((now - LogWriteDelaySeconds) / stepSeconds + 1e-9)) + 1;
        QVERIFY2(lines.size() >= old, qPrintable(QStringLiteral("at %1 s: %2 of %3 lines").arg(now).arg(lines.size()).arg(old)));
        for (int n = 0; n < lines.size(); ++n)
            QVERIFY(lines[n].startsWith(QString::number(n) + QLatin1Char(';')));
    }
    if (stepSeconds >= LogWriteDelaySeconds)
        QCOMPARE(writes, lineNumber); // each line as it comes
    else
        QVERIFY2(writes <= int(seconds / LogWriteDelaySeconds) + 2, qPrintable(QString::number(writes)));
}

// A channel whose values stopped (a slave that went silent): the worker's round
// writes the lines it holds once they are due, not before.
void TestDataLog::dueLinesAreWrittenWithoutANewValue()
{
    const double delay = LogWriteDelaySeconds;
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 0;
    const QString path = logFile(dir.path(), 1, 1);
    feed(slot, lineNumber, 0, 0.75 * delay, 0.25 * delay);
    QCOMPARE(logFileLines(path).size(), Header.size() + 1);
    QCOMPARE(pendingLogDue(slot), std::optional<double>(slot.lastFlush + delay / 86400));

    // Not due yet: still pending, and when they fall due is said.
    QCOMPARE(writeDueLog(slot, at(0.9 * delay), at(0.9 * delay)), pendingLogDue(slot));
    QCOMPARE(logFileLines(path).size(), Header.size() + 1);
    QCOMPARE(writeDueLog(slot, at(delay), at(delay)), std::nullopt);
    QCOMPARE(logFileLines(path).size(), Header.size() + 4);
    QCOMPARE(pendingLogDue(slot), std::nullopt);
    QCOMPARE(writeDueLog(slot, at(5), at(5)), std::nullopt); // nothing to write

    // The round sets the pace: the next value waits for its own delay.
    feed(slot, lineNumber, 1.25 * delay, 1.25 * delay, 1);
    QVERIFY(pendingLogDue(slot).has_value());
    QVERIFY(!slot.flushNow);
}

void TestDataLog::flushNowWritesAtOnce()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 1;
    feed(slot, lineNumber, 0, 0.03, 0.01);
    QCOMPARE(logFileLines(logFile(dir.path(), 1, 1)).size(), Header.size() + 1);

    slot.flushNow = true;
    feed(slot, lineNumber, 0.04, 0.04, 0.01);
    QCOMPARE(logFileLines(logFile(dir.path(), 1, 1)).size(), Header.size() + 5);
}

void TestDataLog::tornLastLineStaysAndNewLinesStartAfresh_data()
{
    QTest::addColumn<QByteArray>("torn");   // what the file ends with
    QTest::addColumn<QByteArray>("joint");  // what is written before the next line
    QTest::newRow("cut in the time") << QByteArray("7;44211.49") << QByteArray("\r\n");
    QTest::newRow("cut in the value") << QByteArray("7;44211.4900000000;2") << QByteArray("\r\n");
    QTest::newRow("cut after the CR") << QByteArray("7;44211.4900000000;23.5\r") << QByteArray("\n");
    QTest::newRow("whole") << QByteArray("7;44211.4900000000;23.5\r\n") << QByteArray();
}

// A file the program (or the machine) stopped writing in the middle of a line keeps
// that line as it is; the next line starts on a line of its own.
void TestDataLog::tornLastLineStaysAndNewLinesStartAfresh()
{
    QFETCH(QByteArray, torn);
    QFETCH(QByteArray, joint);
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    slot.fileNumber = 2; // Boiler_1.txt is the current file
    slot.fileStart = at(-60);
    const QString path = logFile(dir.path(), 1, 1);
    const QByteArray before = "Boiler\r\nBoiler outlet\r\n1\r\n6;44211.4800000000;23.5\r\n" + torn;
    writeBytes(path, before);

    int lineNumber = 8;
    feed(slot, lineNumber, 0, 0, 1);
    QCOMPARE(fileBytes(path), before + joint + "8;44211.5000000000;23.5\r\n");
}

void TestDataLog::exitFlushAddsNoRecord_data()
{
    QTest::addColumn<bool>("throughFlushPendingLog");
    QTest::newRow("FlushPendingLog") << true;
    QTest::newRow("sample time 0 with FlushNow") << false;
}

void TestDataLog::exitFlushAddsNoRecord()
{
    QFETCH(bool, throughFlushPendingLog);

    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 1;
    feed(slot, lineNumber, 0, 0.1, 0.01);
    const int pendingLines = slot.pendingLog.count(QLatin1String("\r\n"));
    QCOMPARE(pendingLines, 10);

    if (throughFlushPendingLog) {
        QVERIFY(flushPendingLog(slot));
    } else {
        slot.flushNow = true;
        QVERIFY(appendLogSample(slot, lineNumber, logged(0, QStringLiteral("0")), at(11), QStringLiteral(".")));
    }

    const QStringList lines = logFileLines(logFile(dir.path(), 1, 1));
    QCOMPARE(lines.size(), Header.size() + 11);
    QVERIFY(lines.last().startsWith(QLatin1String("11;")));
    for (const QString &line : lines.mid(Header.size()))
        QVERIFY2(!line.contains(QLatin1String(";00000.")), qPrintable(line));
    QCOMPARE(lineNumber, 12);
    QVERIFY(slot.flushNow);
}

void TestDataLog::newFileAfterInterval()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 1;

    feed(slot, lineNumber, 0, 3600, 7);
    QVERIFY(QFile::exists(logFile(dir.path(), 1, 1)));
    QVERIFY(!QFile::exists(logFile(dir.path(), 1, 2)));

    feed(slot, lineNumber, 3607, 3700, 7);
    QVERIFY(flushPendingLog(slot));
    const QStringList first = logFileLines(logFile(dir.path(), 1, 1));
    const QStringList second = logFileLines(logFile(dir.path(), 1, 2));
    QCOMPARE(first.mid(0, 3), Header);
    QCOMPARE(second.mid(0, 3), Header);

    // Every record in exactly one file, in order, the split shortly after the hour.
    const QStringList records = first.mid(3) + second.mid(3);
    QCOMPARE(records.size(), lineNumber - 1);
    for (int i = 0; i < records.size(); ++i)
        QVERIFY2(records[i].startsWith(QString::number(i + 1) + ';'), qPrintable(records[i]));
    const double lastTimeInFirst = first.last().section(';', 1, 1).toDouble();
    QVERIFY(lastTimeInFirst > at(3600 - 60) && lastTimeInFirst < at(3600 + 60));
    QCOMPARE(slot.fileNumber, 3);
}

void TestDataLog::filesHoldTheMinutesTheySay_data()
{
    QTest::addColumn<double>("stepSeconds");
    QTest::addColumn<double>("clockAheadSeconds");
    QTest::newRow("10 ms") << 0.01 << 0.0;
    QTest::newRow("1 s") << 1.0 << 0.0;
    QTest::newRow("7 s") << 7.0 << 0.0;
    QTest::newRow("1 s, the clock set 30 s ahead") << 1.0 << 30.0;
}

// With a new file every minute, file k holds the lines of minute k after the first
// line, however the values come and whatever the clock says: a line of the next
// minute starts the next file, and the lines before it stay in theirs.
void TestDataLog::filesHoldTheMinutesTheySay()
{
    QFETCH(double, stepSeconds);
    QFETCH(double, clockAheadSeconds);
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    slot.newFileInterval = 1;
    int lineNumber = 1;
    const double seconds = 4 * 60 + 30;
    feed(slot, lineNumber, 0, seconds, stepSeconds, clockAheadSeconds);
    QVERIFY(flushPendingLog(slot));

    const int files = 5;
    QCOMPARE(slot.fileNumber, files + 1);
    int record = 1;
    for (int file = 1; file <= files; ++file) {
        const QStringList lines = logFileLines(logFile(dir.path(), 1, file));
        QCOMPARE(lines.mid(0, 3), Header);
        QVERIFY(lines.size() > 3);
        for (const QString &line : lines.mid(3)) {
            QVERIFY2(line.startsWith(QString::number(record++) + ';'), qPrintable(line));
            const double second = (line.section(';', 1, 1).toDouble() - Start) * 86400.0;
            const int minute = std::max(1, int(std::ceil(second / 60 - 1e-6)));
            QVERIFY2(minute == file, qPrintable(QStringLiteral("file %1 holds %2").arg(file).arg(line)));
        }
    }
    QCOMPARE(record, lineNumber);
}

void TestDataLog::newFolderAfterIntervalRestartsNumbering()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    const double day = 86400;
    // Folder 1 began a day ago; its file 1 was started half an hour ago.
    slot.fileNumber = 2;
    slot.fileStart = at(day - 1800);
    slot.lastFlush = at(day - 60);
    int lineNumber = 500;

    feed(slot, lineNumber, day + 1, day + 1, 1);
    QCOMPARE(slot.folderNumber, 2);
    QCOMPARE(slot.folderStart, at(day + 1));
    QCOMPARE(lineNumber, 2);
    // No file is due yet in the new folder: an empty file 0 marks the place, and the
    // line goes ahead into file 1, which is not yet the current file.
    QCOMPARE(QFileInfo(logFile(dir.path(), 2, 0)).size(), 0);
    QCOMPARE(logFileLines(logFile(dir.path(), 2, 1)), Header + QStringList{"1;44212.5000115741;23.5"});
    QCOMPARE(slot.fileNumber, 1);
    QVERIFY(slot.pendingLog.isEmpty());

    feed(slot, lineNumber, day + 61, day + 1800, 60);
    QCOMPARE(logFileLines(logFile(dir.path(), 2, 1)).size(), 3 + lineNumber - 1);
    QVERIFY(slot.pendingLog.isEmpty());

    // The new file falls due an hour after the last one began: file 1 goes on, its
    // interval beginning on the hour after the last one's.
    feed(slot, lineNumber, day + 1861, day + 1861, 60);
    QCOMPARE(slot.fileNumber, 2);
    QCOMPARE(slot.fileStart, at(day + 1800));
    const QStringList lines = logFileLines(logFile(dir.path(), 2, 1));
    QCOMPARE(lines.mid(0, 3), Header);
    QCOMPARE(lines.size(), 3 + lineNumber - 1);
    for (int i = 3; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(QString::number(i - 2) + QLatin1Char(';')), qPrintable(lines.at(i)));
    QCOMPARE(QFileInfo(logFile(dir.path(), 2, 0)).size(), 0);

    // And the file after it an hour later.
    feed(slot, lineNumber, day + 1861 + 3601, day + 1861 + 3601, 60);
    QCOMPARE(logFileLines(logFile(dir.path(), 2, 2)), Header + QStringList{QString::number(lineNumber - 1) + ";44212.5632175926;23.5"});
    QCOMPARE(logFileLines(logFile(dir.path(), 2, 1)), lines);
}

void TestDataLog::existingFilesAreNeverTouched()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    slot.fileNumber = 2; // as resumed after Boiler_1.txt, with Boiler_3.txt left from elsewhere
    QVERIFY(QDir().mkpath(dataLogFolderPath(dir.path(), QStringLiteral("Boiler"), 1)));
    const QByteArray old = "Boiler\r\nBoiler outlet\r\n1\r\n1;44000.0000000000;old value of a previous run\r\n";
    for (const int file : {1, 3}) {
        QFile existing(logFile(dir.path(), 1, file));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(old);
    }
    int lineNumber = 1;
    feed(slot, lineNumber, 0, 0, 1);           // starts Boiler_2.txt
    feed(slot, lineNumber, 3601, 3601, 1);     // an hour later the next file is due: not Boiler_3.txt
    QVERIFY(flushPendingLog(slot));

    for (const int file : {1, 3}) {
        QFile existing(logFile(dir.path(), 1, file));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), old);
    }
    QCOMPARE(logFileLines(logFile(dir.path(), 1, 2)), Header + QStringList{"1;44211.5000000000;23.5"});
    QCOMPARE(logFileLines(logFile(dir.path(), 1, 4)), Header + QStringList{"2;44211.5416782407;23.5"});
    QCOMPARE(slot.fileNumber, 5);
}

void TestDataLog::lockedFileKeepsLinesPending()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 1;
    feed(slot, lineNumber, 0, 0, 1);
    const QString path = logFile(dir.path(), 1, 1);
    const QByteArray started = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Something else holds the file: here a folder in its place, which no one can open.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    feed(slot, lineNumber, 1, 60, 1);
    QCOMPARE(slot.pendingLog.count(QLatin1String("\r\n")), 60);

    // Freed again: the kept lines go out with the next write.
    QVERIFY(QDir(path).removeRecursively());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(started);
    }
    feed(slot, lineNumber, 61, 120, 1);
    QVERIFY(flushPendingLog(slot));
    const QStringList lines = logFileLines(path);
    QCOMPARE(lines.size(), Header.size() + 121);
    QVERIFY(lines.last().startsWith(QLatin1String("121;")));
}

void TestDataLog::unwritableDirectoryKeepsLinesPending()
{
    ChannelSlot slot;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A directory below a plain file can never be created.
    prepareFreshChannel(slot, blocker + QStringLiteral("/logs"));
    int lineNumber = 1;

    QVERIFY(!appendLogSample(slot, lineNumber, logged(at(0), QStringLiteral("23.5")), at(0), QStringLiteral(".")));
    feed(slot, lineNumber, 60, 120, 60);
    QVERIFY(!flushPendingLog(slot));
    QCOMPARE(slot.pendingLog.count(QLatin1String("\r\n")), 3);
    QCOMPARE(slot.fileNumber, 1);
    const std::optional<QString> failed = takeDataLogNotice(slot);
    QVERIFY2(failed && failed->startsWith(QStringLiteral("DATA LOG NOT WRITTEN (")), qPrintable(failed.value_or("none")));
    QCOMPARE(takeDataLogNotice(slot), std::nullopt); // once per outage

    QVERIFY(QFile::remove(blocker));
    QVERIFY(flushPendingLog(slot));
    QCOMPARE(takeDataLogNotice(slot), std::optional<QString>(QStringLiteral("DATA LOG WRITTEN AGAIN")));
    const QStringList lines = logFileLines(dataLogFilePath(blocker + QStringLiteral("/logs"), QStringLiteral("Boiler"), 1, 1));
    QCOMPARE(lines, Header + QStringList({"1;44211.5000000000;23.5", "2;44211.5006944444;23.5",
                                          "3;44211.5013888889;23.5"}));
}

void TestDataLog::readOnlyPlaceKeepsLinesPending_data()
{
    QTest::addColumn<QString>("readOnly"); // below the channel's directory
    QTest::addColumn<QString>("problem");  // in the notice
    QTest::newRow("the channel's directory") << "" << "the folder cannot be made";
    QTest::newRow("the log folder") << "Boiler_1" << "Permission denied";
    QTest::newRow("the log file") << "Boiler_1/Boiler_1.txt" << "Permission denied";
}

void TestDataLog::readOnlyPlaceKeepsLinesPending()
{
    KESTROVA_RUN_AS_UNPRIVILEGED_USER();
    QFETCH(QString, readOnly);
    QFETCH(QString, problem);
    const QString logs = dir.filePath(QStringLiteral("logs"));
    const QString place = readOnly.isEmpty() ? logs : QDir(logs).filePath(readOnly);
    const QString path = logFile(logs, 1, 1);
    ChannelSlot slot;
    prepareFreshChannel(slot, logs);
    int lineNumber = 1;
    QVERIFY(QDir().mkpath(logs));
    if (readOnly.endsWith(QLatin1String(".txt")))
        feed(slot, lineNumber, 0, 0, 1); // the file is started, then closed to writing
    else
        QVERIFY(QDir().mkpath(place));
    const bool isFile = QFileInfo(place).isFile();
    const QFileDevice::Permissions writable = QFileInfo(place).permissions();
    const QFileDevice::Permissions closed =
        QFileDevice::ReadOwner | (isFile ? QFileDevice::Permissions() : QFileDevice::ExeOwner);
    QVERIFY(QFile::setPermissions(place, closed));

    // Three minutes of values: every write that falls due fails, the lines stay.
    feed(slot, lineNumber, isFile ? 1 : 0, 180, 1);
    QCOMPARE(slot.pendingLog.count(QLatin1String("\r\n")), isFile ? 180 : 181);
    const std::optional<QString> failed = takeDataLogNotice(slot);
    QVERIFY2(failed && failed->startsWith(QStringLiteral("DATA LOG NOT WRITTEN (")) && failed->contains(problem),
             qPrintable(failed.value_or("none")));
    feed(slot, lineNumber, 181, 240, 1);
    QCOMPARE(takeDataLogNotice(slot), std::nullopt); // once per outage, not once per write
    QCOMPARE(QFile::exists(path) ? logFileLines(path).size() : 0, isFile ? Header.size() + 1 : 0);
    constexpr QFileDevice::Permissions OwnerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QCOMPARE(QFileInfo(place).permissions() & OwnerBits, closed); // left as it was

    // Writable again: the next write takes every kept line, in order.
    QVERIFY(QFile::setPermissions(place, writable));
    QVERIFY(flushPendingLog(slot));
    QCOMPARE(takeDataLogNotice(slot), std::optional<QString>(QStringLiteral("DATA LOG WRITTEN AGAIN")));
    const QStringList lines = logFileLines(path);
    QCOMPARE(lines.mid(0, Header.size()), Header);
    QCOMPARE(lines.size(), Header.size() + 241);
    for (int i = 1; i <= 241; ++i)
        QVERIFY2(lines[Header.size() + i - 1].startsWith(QString::number(i) + QLatin1Char(';')),
                 qPrintable(lines[Header.size() + i - 1]));
}

void TestDataLog::flushDuringAppendsLosesNothing()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    slot.newFileInterval = 24 * 60;
    int lineNumber = 1;
    const int samples = 5000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        feed(slot, lineNumber, 0, samples - 1, 1);
        done = true;
    });
    for (int flushes = 0; !done && flushes < 100000; ++flushes)
        flushPendingLog(slot);
    worker.join();
    QVERIFY(flushPendingLog(slot));

    const QStringList records = logFileLines(logFile(dir.path(), 1, 1)).mid(Header.size());
    QCOMPARE(records.size(), samples);
    for (int i = 0; i < samples; ++i)
        QVERIFY2(records[i].startsWith(QString::number(i + 1) + ';'), qPrintable(records[i]));
}

void TestDataLog::fullDiskKeepsLinesUntilItRecovers()
{
    ChannelSlot slot;
    prepareFreshChannel(slot, dir.path());
    int lineNumber = 1;
    feed(slot, lineNumber, 0, 0, 1);
    const QString path = logFile(dir.path(), 1, 1);
    {
        FullDisk full(rlim_t(QFileInfo(path).size()));
        feed(slot, lineNumber, 1, 120, 1);
        QVERIFY(!flushPendingLog(slot));
    }
    QCOMPARE(logFileLines(path).size(), Header.size() + 1); // nothing half written
    QVERIFY(takeDataLogNotice(slot).has_value());
    QVERIFY(flushPendingLog(slot));
    const QStringList lines = logFileLines(path);
    QCOMPARE(lines.size(), Header.size() + 121);
    for (int i = 1; i <= 121; ++i)
        QVERIFY(lines[Header.size() + i - 1].startsWith(QString::number(i) + QLatin1Char(';')));
}

void TestDataLog::pendingLinesAreBounded()
{
    ChannelSlot slot;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    prepareFreshChannel(slot, blocker + QStringLiteral("/logs"));
    const QString longValue(64 * 1024, QLatin1Char('7'));
    int lineNumber = 1;
    const int lines = int(MaxPendingLogChars / longValue.size()) + 100;
    for (int i = 0; i < lines; ++i)
        appendLogSample(slot, lineNumber, logged(at(i), longValue), at(i), QStringLiteral("."));
    QVERIFY(slot.pendingLog.size() <= MaxPendingLogChars);
    QVERIFY(slot.pendingLog.startsWith(QString::number(slot.logWrite.droppedLines + 1) + QLatin1Char(';')));
    QVERIFY(slot.logWrite.droppedLines >= 100);
    const qint64 dropped = slot.logWrite.droppedLines;
    QVERIFY(takeDataLogNotice(slot).has_value());

    QVERIFY(QFile::remove(blocker));
    QVERIFY(flushPendingLog(slot));
    QCOMPARE(takeDataLogNotice(slot),
             std::optional<QString>(QStringLiteral("DATA LOG WRITTEN AGAIN, %1 OLDEST LINES LOST").arg(dropped)));
    const QStringList written = logFileLines(dataLogFilePath(blocker + QStringLiteral("/logs"), QStringLiteral("Boiler"), 1, 1));
    QCOMPARE(written.size(), Header.size() + lines - int(dropped));
    QVERIFY(written.last().startsWith(QString::number(lines) + QLatin1Char(';')));
}

QTEST_GUILESS_MAIN(TestDataLog)

#include "tst_datalog.moc"
