/*
 * Writes log files into a temporary directory, reads them once with loadLogFile on one thread and
 * again split over threads and parts, and compares the two byte for byte. A log is reduced to a
 * fingerprint, and for the run of files so is the chart they are added to, so one comparison
 * covers points, gaps, errors and line numbers. The run of files is written once before the tests
 * and shared by them; the tab-separated tests write their own. Two tests go below ParallelLogRead:
 * one joins the parts by hand while the file grows, the other checks the median step of a curve.
 */
#include "charts/logs/ChartImport.h"
#include "charts/logs/DataLogCurve.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/logs/LogFileParts.h"
#include "charts/logs/ParallelLogRead.h"
#include "charts/model/ChartModel.h"
#include "charts/model/CurveBreaks.h"
#include "charts/model/ImportLimits.h"
#include "charts/plot/ChartView.h"
#include "tests/charts/support/ChartFingerprint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <functional>

// Reading a run of files on many threads, and a file in many parts, gives what
// one thread reading each file whole gives, to the bit.
class TestParallelLogRead : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots, so `run` is already filled when a test reads it.
    // A slot ending in _data supplies the rows for the test of the same name.
    void initTestCase();
    void sameAsOneThread_data();
    void sameAsOneThread();
    void partsKeepTheLineNumbers();
    void stopKeepsWhatWasTaken();
    void tabSeparatedSameAsOneThread_data();
    void tabSeparatedSameAsOneThread();
    void tabSeparatedFileGrowingWhileRead();
    void largeTabSeparatedFile_data();
    void largeTabSeparatedFile();
    void typicalStepOfManyPoints();

private:
    QString write(const QString &name, const QByteArray &content);
    // Paths in the order they are read. The order matters: partsKeepTheLineNumbers takes the first
    // two, and the chart is built up file after file.
    QStringList run;
    // Deleted with its files when the test object goes, so nothing may use a path from write()
    // after that.
    QTemporaryDir dir;
};

namespace {

// Everything a read gives, the points as the bytes they are stored in.
QByteArray fingerprint(const LoadedLog &log)
{
    // Only the file name goes in, not the directory, and longestBridge goes in as its 64 bits in
    // hex, so a difference that printed decimals would round away still shows.
    QByteArray text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9\n")
                          .arg(QFileInfo(log.path).fileName(), log.error)
                          .arg(log.unreadable)
                          .arg(int(log.kind))
                          .arg(log.caption)
                          .arg(log.decimals)
                          .arg(log.damagedLines)
                          .arg(log.firstDamagedLine)
                          .arg(std::bit_cast<quint64>(log.longestBridge), 0, 16)
                          .toUtf8();
    for (const LogSeries &series : log.series) {
        text += series.title.toUtf8() + (series.xIsDateTime ? " dated\n" : " plain\n");
        // Comparing raw bytes lets a NaN gap match a NaN gap, which comparing the doubles would
        // never do. The count in front keeps the bytes of one series apart from what follows.
        const QVector<QCPGraphData> &points = series.points.stored();
        text += QByteArray::number(points.size()) + " points\n" +
                QByteArray(reinterpret_cast<const char *>(points.constData()), points.size() * qsizetype(sizeof(QCPGraphData)));
    }
    return text;
}

// Records of a second apart from `first`, numbered from `number`; every 37th a gap,
// a jump of an hour after `outageAfter` records.
QByteArray records(int number, int count, double firstDay, int outageAfter, char point = '.')
{
    // The step is added before a record is written, so the first record is one second after
    // firstDay. With outageAfter 60, records 0 to 59 are a second apart and record 60 comes an
    // hour after record 59; -1 matches no record and gives no outage.
    QByteArray text;
    double day = firstDay;
    for (int i = 0; i < count; ++i) {
        day += (i == outageAfter ? 3600.0 : 1.0) / 86400.0;
        QByteArray time = QByteArray::number(day, 'f', 10);
        // Gaps fall on i = 5, 42, 79, 116 and so on, so 120 records hold four of them.
        QByteArray value = i % 37 == 5 ? QByteArray("NAN") : QByteArray::number(20 + (i % 50) * 0.25, 'f', 2);
        if (point == ',') {
            time.replace('.', ',');
            value.replace('.', ',');
        }
        text += QByteArray::number(number + i) + ';' + time + ';' + value + "\r\n";
    }
    return text;
}

// `count` lines of a tab-separated log, the n-th line made by `line`, each ended by `end`.
QByteArray tabLines(int count, const std::function<QByteArray(int)> &line, const QByteArray &end = "\n")
{
    // `end` may be empty; then `line` has to bring its own line end, which is how the rows with
    // mixed line ends are made.
    QByteArray text;
    for (int n = 0; n < count; ++n)
        text += line(n) + end;
    return text;
}

// The time n seconds after 08:30:00, so stamp(90) is 2021-01-15-08:31:30.
QByteArray stamp(int n)
{
    return QDateTime(QDate(2021, 1, 15), QTime(8, 30)).addSecs(n).toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss")).toLatin1();
}

// Stays between 19.994 and 32.25, so it can't collide with the 32767 and -32768 that some rows put
// in on purpose. For n = 8 it is 20 + 2 - 0.001 = 21.999.
QByteArray value(int n)
{
    return QByteArray::number(20 + (n % 50) * 0.25 - (n % 7) * 1e-3, 'g', 10);
}

// The log with `line` replaced by `text`, counted from 0.
QByteArray withLine(const QByteArray &log, int line, const QByteArray &text)
{
    QList<QByteArray> lines = log.split('\n');
    lines[line] = text;
    return lines.join('\n');
}

// The fingerprints of the logs in the order they were taken, and that of the chart after the
// readable ones were added.
struct Reading {
    QByteArray logs;
    QByteArray chart;
};

Reading readRun(const QStringList &paths, const ParallelLogRead::Settings &settings)
{
    Reading reading;
    ChartView chart;
    ParallelLogRead::Receiver receiver;
    // The indexes announced by `starting`. A log must belong to the last one announced; with none
    // announced the lookup gives -1, which matches no file. A mismatch puts extra text into the
    // logs, so the comparison with the single thread fails.
    QList<int> started;
    receiver.starting = [&](int index) { started << index; };
    receiver.take = [&](int index, LoadedLog &&log) {
        if (index != started.value(started.size() - 1, -1))
            reading.logs += "out of order\n";
        // The fingerprint has to come before addLogToChart, since the log is moved away there.
        reading.logs += fingerprint(log);
        if (log.ok())
            addLogToChart(chart, std::move(log));
        return true;
    };
    ParallelLogRead::run(paths, receiver, settings);
    reading.chart = chartFingerprint(*chart.model());
    return reading;
}

// The fingerprint of one file read in parts.
QByteArray readOneFile(const QString &path, const ParallelLogRead::Settings &settings)
{
    // If `take` were never called this would stay empty and match no fingerprint, as even a failed
    // log yields a line of text.
    QByteArray read;
    ParallelLogRead::Receiver receiver;
    receiver.starting = [](int) {};
    receiver.take = [&read](int, LoadedLog &&log) {
        read += fingerprint(log);
        return true;
    };
    ParallelLogRead::run({path}, receiver, settings);
    return read;
}

} // namespace

// Makes the folders in `name` as needed and replaces a file of the same name, so rows of a test
// can reuse one. The file is closed on return, so the caller can read it at once. A failed write
// ends the whole program.
QString TestParallelLogRead::write(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestParallelLogRead::initTestCase()
{
    const QByteArray header = "Pump\r\nbar\r\n2\r\n";
    // Damaged lines among the records (cut short, without a value, no record at
    // all, no number) and a blank one; an outage after the 60th record.
    QByteArray first = records(1, 120, 45000, 60);
    first.insert(first.indexOf("\r\n10;") + 2, "11;45000.0001;63.\r\n\r\n");
    first.insert(first.indexOf("\r\n50;") + 2, "50;45000.0005\r\nx\r\n");
    first += "121;45000.0015;gone";
    run << write("Pump_1/Pump_1.txt", header + first + "\n");
    // The next file starts after an outage, its first record damaged, LF line ends.
    QByteArray second = "garbage\r\n" + records(122, 300, 45000.1, 200);
    // Done before the header is put in front, so the header keeps CR LF and this file has both
    // kinds of line end.
    second.replace("\r\n", "\n");
    run << write("Pump_1/Pump_2.txt", header + second);
    // Another channel's file, written with a comma, its last line without an end.
    QByteArray third = records(1, 90, 45000.2, -1, ',');
    // Takes off the last CR LF, so the final record ends with the file.
    third.chop(2);
    run << write("Pump_1/Pump_3.txt", "Tank\r\nm\r\n1\r\n" + third);
    // A tab-separated file amid the others, then one with a header and no records, then one whose
    // third header line is no number. Whatever loadLogFile makes of these, the parallel read has
    // to make the same.
    run << write("Pump_1/Pump_4.txt", "1\t2.5\tbar\n2\t32767\tbar\n3\t-1e3\tbar\n");
    run << write("Pump_1/Pump_5.txt", header);
    run << write("Pump_1/Pump_6.txt", "Pump\r\nbar\r\nmany\r\n1;45000.5;1\r\n");
    run << write("Pump_1/Pump_7.txt", header + records(423, 2000, 45000.3, 1500));
}

void TestParallelLogRead::sameAsOneThread_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("partBytes");
    // A part of 2^40 bytes is larger than any of the files, so here only the files are shared
    // among the threads.
    QTest::newRow("8 threads, whole files") << 8 << (qint64(1) << 40);
    QTest::newRow("8 threads, parts of 64 bytes") << 8 << qint64(64);
    QTest::newRow("3 threads, parts of 1000 bytes") << 3 << qint64(1000);
    QTest::newRow("1 thread, parts of 33 bytes") << 1 << qint64(33);
    // A record such as "1;45000.0000115741;20.00" takes 26 bytes with its line end, so it spreads
    // over several parts, and some parts contain no line start at all.
    QTest::newRow("16 threads, parts of 7 bytes") << 16 << qint64(7);
}

void TestParallelLogRead::sameAsOneThread()
{
    QFETCH(int, threads);
    QFETCH(qint64, partBytes);
    // One thread reading each file whole, as the Import did file by file.
    Reading alone;
    {
        // Logs are added under the same ok() condition as in readRun, so both charts are given the
        // same ones.
        ChartView chart;
        for (const QString &path : run) {
            LoadedLog log = loadLogFile(path);
            alone.logs += fingerprint(log);
            if (log.ok())
                addLogToChart(chart, std::move(log));
        }
        alone.chart = chartFingerprint(*chart.model());
    }
    const Reading parallel = readRun(run, ParallelLogRead::Settings{threads, partBytes});
    // The logs are compared first: if they match and the charts don't, the difference arose when
    // the logs were added.
    QCOMPARE(parallel.logs, alone.logs);
    QCOMPARE(parallel.chart, alone.chart);
}

void TestParallelLogRead::partsKeepTheLineNumbers()
{
    // The numbers the operator is told are the file's own, however it was split.
    for (const qint64 partBytes : {qint64(1) << 30, qint64(50), qint64(9)}) {
        QList<LoadedLog> logs;
        ParallelLogRead::Receiver receiver;
        receiver.starting = [](int) {};
        receiver.take = [&](int, LoadedLog &&log) {
            logs << std::move(log);
            return true;
        };
        ParallelLogRead::run(run.mid(0, 2), receiver, ParallelLogRead::Settings{4, partBytes});
        QCOMPARE(logs.size(), 2);
        // The cut-short value, the record without a value, the "x" and the final "gone". The blank
        // line is not counted.
        QCOMPARE(logs[0].damagedLines, 4);
        QCOMPARE(logs[0].firstDamagedLine, 13); // "11;...;63." after the header and nine records
        QCOMPARE(logs[1].damagedLines, 1);
        // "garbage" directly follows the three header lines.
        QCOMPARE(logs[1].firstDamagedLine, 4);
        // The records and the break at the outage.
        QCOMPARE(int(logs[0].series.front().points.size()), 120 + 1);
        // Points 0 to 59 are the records before the outage, so the break sits at index 60, at the
        // x of the point before it. The NAN records count among the 120.
        QVERIFY(logs[0].series.front().points[60].isNull);
        QCOMPARE(logs[0].series.front().points[60].x, logs[0].series.front().points[59].x);
    }
}

void TestParallelLogRead::stopKeepsWhatWasTaken()
{
    int taken = 0;
    ParallelLogRead::Receiver receiver;
    receiver.starting = [](int) {};
    // True on the first call, false on the second. A third call would raise the count to 3, so the
    // check below also shows that nothing is delivered after a stop.
    receiver.take = [&](int, LoadedLog &&) { return ++taken < 2; };
    ParallelLogRead::run(run, receiver, ParallelLogRead::Settings{4, 16});
    QCOMPARE(taken, 2);
}

void TestParallelLogRead::tabSeparatedSameAsOneThread_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");  // how the error starts; empty when the file is read
    QTest::addColumn<int>("points");     // of the first curve
    QTest::addColumn<int>("gaps");       // of the first curve

    const auto timed = [](int n) { return stamp(n) + '\t' + value(n) + '\t' + value(n + 3); };
    const auto plain = [](int n) { return value(n) + "\t" + value(n + 1); };
    // Of 300 lines, 27 have n % 11 == 3 and 23 have n % 13 == 4; n = 69 and 212 have both, which
    // leaves the 48 gaps expected below.
    const auto missing = [](int n) {
        return (n % 11 == 3 ? QByteArray("32767") : n % 13 == 4 ? QByteArray("-32768") : value(n)) + "\t7";
    };
    const QByteArray numbers = tabLines(300, plain);

    QTest::newRow("timestamped, unit column") << tabLines(300, [&](int n) { return timed(n) + "\tbar"; }) << QString() << 300 << 0;
    QTest::newRow("x is the line index") << numbers << QString() << 300 << 0;
    // Empty fields from the extra tabs make no columns: two curves are still expected, with the
    // text at the end as the unit.
    QTest::newRow("unit column, tabs around and doubled")
        << tabLines(300, [](int n) { return "\t" + value(n) + "\t\t" + value(n + 2) + "\tm3/h\t"; }) << QString() << 300 << 0;
    // The program's own export: 32767 is a value there, "gap" a gap, "-" no point.
    QTest::newRow("title row with gap and no-point cells")
        << "Time\tFlow\tTank\r\n" + tabLines(300, [](int n) {
               // The first match wins. "gap" takes 34 lines; "-" would take 30, but n = 65, 155
               // and 245 are gaps already, so 27 points drop out and 273 remain. The 32767 cells
               // are among those and are not gaps.
               const QByteArray first = n % 9 == 2 ? "gap" : n % 10 == 5 ? "-" : n % 17 == 1 ? "32767" : value(n);
               return stamp(n) + ".250\t" + first + '\t' + (n % 4 == 0 ? QByteArray("-") : value(n));
           }, "\r\n")
        << QString() << 273 << 34;
    QTest::newRow("missing readings are gaps") << tabLines(300, missing) << QString() << 300 << 48;
    QTest::newRow("error in a later part") << withLine(numbers, 250, "5\tx") << "Line 251: 'x' is not" << 0 << 0;
    // The two lines can fall in different parts, and the later one may be met first; the earlier
    // line must still be the one reported.
    QTest::newRow("errors in two parts, the first is told")
        << withLine(withLine(numbers, 260, "5"), 120, "5\tmany") << "Line 121: 'many' is not" << 0 << 0;
    QTest::newRow("a later timestamp that is no time")
        << withLine(tabLines(300, timed), 200, "2021-02-30-10:00:00\t1\t2") << "Line 201: '2021-02-30-10:00:00' is not a valid timestamp" << 0 << 0;
    QTest::newRow("an error in the first line after a title row")
        << "Time\tFlow\n" + stamp(0) + "\tnone\n" + tabLines(100, [](int n) { return stamp(n) + "\t1"; })
        << "Line 2: 'none'" << 0 << 0;
    QTest::newRow("CR line ends only") << tabLines(300, plain, "\r") << QString() << 300 << 0;
    QTest::newRow("CR line ends, an error late")
        << withLine(numbers, 280, "1\tx").replace('\n', '\r') << "Line 281: 'x'" << 0 << 0;
    QTest::newRow("mixed line ends")
        << tabLines(300, [&](int n) { return plain(n) + (n % 3 == 0 ? "\r" : n % 3 == 1 ? "\r\n" : "\n"); }, "")
        << QString() << 300 << 0;
    QTest::newRow("mixed line ends, an error after CR-ended lines")
        << tabLines(300, [&](int n) { return (n == 230 ? QByteArray("y\t1") : plain(n)) + (n % 2 ? "\r" : "\n"); }, "")
        << "Line 231: 'y'" << 0 << 0;
    QTest::newRow("a blank line") << withLine(numbers, 190, "") << "Line 191: 0 fields where 2 are needed" << 0 << 0;
    QTest::newRow("a blank last line") << numbers + "\n" << "Line 301: 0 fields" << 0 << 0;
    QTest::newRow("last line without line end") << numbers.chopped(1) << QString() << 300 << 0;
    QTest::newRow("last line cut short, without line end")
        << numbers + "12.5" << "Line 301: 1 fields where 2 are needed" << 0 << 0;
    QTest::newRow("too many columns")
        << tabLines(40, [](int) { return QByteArray("1\t").repeated(MaxImportedSeries + 1); })
        << QString(tooManySeriesText(MaxImportedSeries + 1)) << 0 << 0;
    // -1 stands for a log that reads without error but has no curve, as opposed to 0, which goes
    // with an error.
    QTest::newRow("first line empty, no curve") << "\n" + numbers << QString() << -1 << 0;
}

void TestParallelLogRead::tabSeparatedSameAsOneThread()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(int, points);
    QFETCH(int, gaps);
    const QString path = write(QStringLiteral("tab.txt"), content);
    const LoadedLog alone = loadLogFile(path);
    QCOMPARE(alone.kind, LogFileReader::Kind::TabSeparated);
    // The single-threaded result is checked against the row first; after that the split reads only
    // have to equal it.
    QVERIFY2(error.isEmpty() ? alone.ok() : alone.error.startsWith(error), qPrintable(alone.error));
    QCOMPARE(int(alone.series.size()), points < 0 ? 0 : error.isEmpty() ? 2 : 0);
    if (points > 0) {
        QCOMPARE(int(alone.series.front().points.size()), points);
        int gapCount = 0;
        for (size_t i = 0; i < alone.series.front().points.size(); ++i)
            gapCount += alone.series.front().points[i].isNull ? 1 : 0;
        QCOMPARE(gapCount, gaps);
    }
    const QByteArray expected = fingerprint(alone);
    // Thread count, then bytes in a part. The third has one thread and many parts, so it tests the
    // joining without any concurrency.
    for (const ParallelLogRead::Settings &settings : {ParallelLogRead::Settings{16, 7}, ParallelLogRead::Settings{3, 33},
                                                      ParallelLogRead::Settings{1, 100}, ParallelLogRead::Settings{8, 1000}})
        QCOMPARE(readOneFile(path, settings), expected);
}

void TestParallelLogRead::tabSeparatedFileGrowingWhileRead()
{
    // Its parts were listed at the size it had; later parts find more lines,
    // whole ones and one that was cut short until the writer went on.
    const QByteArray start = tabLines(200, [](int n) { return value(n) + "\t" + value(n + 1); });
    const QByteArray grown = tabLines(50, [](int n) { return value(n + 7) + "\t1"; });
    for (const qint64 partBytes : {qint64(7), qint64(64), qint64(700)}) {
        const QString path = write(QStringLiteral("growing.txt"), start + "12.5\t");
        // The list is fixed at the size before the file grows. More than two parts are required so
        // that several are read after the append.
        const std::vector<LogFilePart> parts = logFileParts(QFileInfo(path).size(), partBytes);
        QVERIFY(parts.size() > 2);
        ReadLogPart file = readLogPart(path, parts.front());
        QFile more(path);
        QVERIFY(more.open(QIODevice::Append));
        more.write("3\n" + grown);
        // Closing flushes the appended bytes, so the parts read next can see them.
        more.close();
        // Parts are joined in file order onto the first, which was read before the append. The
        // last one has to read on past the old size, or the fingerprint would miss the added
        // lines.
        for (size_t i = 1; i < parts.size(); ++i)
            joinLogPart(file, readLogPart(path, parts[i]));
        const LoadedLog log = finishedLog(std::move(file));
        QCOMPARE(fingerprint(log), fingerprint(loadLogFile(path)));
        // 200 lines, the one completed by "3", and 50 appended. x is the line index, so the last
        // point is at 250.
        QCOMPARE(int(log.series.front().points.size()), 251);
        QCOMPARE(log.series.front().points[250].x, 250.0);
    }
}

void TestParallelLogRead::largeTabSeparatedFile_data()
{
    // Beyond what is read in one piece: the file's own reader streams it too.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    const auto plain = [](int n) { return value(n) + '\t' + value(n + 5); };
    QTest::newRow("LF line ends") << tabLines(800000, plain) << QString();
    // A long run of lines ended by CR alone crosses the pieces the file is read in.
    QTest::newRow("a long run of CR line ends, an error late")
        << tabLines(800000, [&](int n) {
               return (n == 700000 ? QByteArray("1\tlate") : plain(n)) + (n > 100000 && n < 300000 ? "\r" : "\r\n");
           }, "")
        << QStringLiteral("Line 700001: 'late'");
}

void TestParallelLogRead::largeTabSeparatedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString path = write(QStringLiteral("large.txt"), content);
    // Parsed from memory, so it does not depend on how a file is read; the file read whole and the
    // file read in parts are both held against it.
    const QByteArray expected = fingerprint(loadLogContent(path, content));
    const LoadedLog alone = loadLogFile(path);
    QVERIFY2(error.isEmpty() ? alone.ok() && alone.series.size() == 2 : alone.error.startsWith(error), qPrintable(alone.error));
    QCOMPARE(fingerprint(alone), expected);
    // 300001 is no round size, so part boundaries fall at varying places within the lines.
    for (const qint64 partBytes : {qint64(2) << 20, qint64(300001)})
        QCOMPARE(readOneFile(path, ParallelLogRead::Settings{6, partBytes}), expected);
}

void TestParallelLogRead::typicalStepOfManyPoints()
{
    // Beyond the steps that are copied and ordered the median is found by their bits.
    for (const int count : {3, 1000, 70000, 200001}) {
        // Seeded with the count, so the same steps come on every run.
        QRandomGenerator random{quint32(count)};
        CurvePoints points;
        std::vector<double> x;
        double key = 45000;
        for (int i = 0; i < count; ++i) {
            // Mostly a second, sometimes back in time, sometimes the same time, sometimes long.
            const int kind = int(random.bounded(20));
            // Of 20 kinds, one goes back half a day, one stays, one leaps up to 100 days, and the
            // other 17 step 1 to 1.001 seconds. Negative and zero steps are thus among those both
            // calculations are given.
            key += kind == 0 ? -0.5 : kind == 1 ? 0 : kind == 2 ? random.bounded(100.0) : (1 + random.bounded(1e-3)) / 86400;
            points.append(key, 1);
            x.push_back(key);
        }
        std::vector<double> steps;
        CurveBreaks::addSteps(x, steps);
        // Compared as bits because QCOMPARE on doubles allows a small difference.
        QCOMPARE(std::bit_cast<quint64>(DataLogCurve::typicalStep(points)),
                 std::bit_cast<quint64>(CurveBreaks::median(steps)));
    }
}

QTEST_MAIN(TestParallelLogRead)
#include "tst_parallellogread.moc"
