#include "charts/logs/ChartImport.h"
#include "charts/logs/DataLogCurve.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/logs/ParallelLogRead.h"
#include "charts/model/ChartModel.h"
#include "charts/model/CurveBreaks.h"
#include "charts/plot/ChartView.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <bit>

// Reading a run of files on many threads, and a file in many parts, gives what
// one thread reading each file whole gives, to the bit.
class TestParallelLogRead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsOneThread_data();
    void sameAsOneThread();
    void partsKeepTheLineNumbers();
    void stopKeepsWhatWasTaken();
    void typicalStepOfManyPoints();

private:
    QString write(const QString &name, const QByteArray &content);
    QStringList run;
    QTemporaryDir dir;
};

namespace {

// Everything a read gives, values as their bits.
QByteArray fingerprint(const LoadedLog &log)
{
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
        for (const QCPGraphData &point : series.points.stored())
            text += QByteArray::number(std::bit_cast<quint64>(point.key), 16) + ' ' +
                    QByteArray::number(std::bit_cast<quint64>(point.value), 16) + '\n';
    }
    return text;
}

QByteArray chartFingerprint(const ChartModel &model)
{
    QByteArray text;
    for (int s = 0; s < model.seriesCount(); ++s) {
        const ChartSeries &series = *model.series(s);
        text += series.title().toUtf8() + '\n';
        for (int i = 0; i < series.count(); ++i)
            text += QByteArray::number(std::bit_cast<quint64>(series.point(i).x), 16) + ' ' +
                    QByteArray::number(std::bit_cast<quint64>(series.point(i).y), 16) + (series.point(i).isNull ? " gap\n" : "\n");
    }
    return text;
}

// Records of a second apart from `first`, numbered from `number`; every 37th a gap,
// a jump of an hour after `outageAfter` records.
QByteArray records(int number, int count, double firstDay, int outageAfter, char point = '.')
{
    QByteArray text;
    double day = firstDay;
    for (int i = 0; i < count; ++i) {
        day += (i == outageAfter ? 3600.0 : 1.0) / 86400.0;
        QByteArray time = QByteArray::number(day, 'f', 10);
        QByteArray value = i % 37 == 5 ? QByteArray("NAN") : QByteArray::number(20 + (i % 50) * 0.25, 'f', 2);
        if (point == ',') {
            time.replace('.', ',');
            value.replace('.', ',');
        }
        text += QByteArray::number(number + i) + ';' + time + ';' + value + "\r\n";
    }
    return text;
}

struct Reading {
    QByteArray logs;
    QByteArray chart;
};

Reading readRun(const QStringList &paths, const ParallelLogRead::Settings &settings)
{
    Reading reading;
    ChartView chart;
    ParallelLogRead::Receiver receiver;
    QList<int> started;
    receiver.starting = [&](int index) { started << index; };
    receiver.take = [&](int index, LoadedLog &&log) {
        if (index != started.value(started.size() - 1, -1))
            reading.logs += "out of order\n";
        reading.logs += fingerprint(log);
        if (log.ok())
            addLogToChart(chart, std::move(log));
        return true;
    };
    ParallelLogRead::run(paths, receiver, settings);
    reading.chart = chartFingerprint(*chart.model());
    return reading;
}

} // namespace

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
    second.replace("\r\n", "\n");
    run << write("Pump_1/Pump_2.txt", header + second);
    // Another channel's file, written with a comma, its last line without an end.
    QByteArray third = records(1, 90, 45000.2, -1, ',');
    third.chop(2);
    run << write("Pump_1/Pump_3.txt", "Tank\r\nm\r\n1\r\n" + third);
    run << write("Pump_1/Pump_4.txt", "1\t2.5\tbar\n2\t32767\tbar\n3\t-1e3\tbar\n");
    run << write("Pump_1/Pump_5.txt", header);
    run << write("Pump_1/Pump_6.txt", "Pump\r\nbar\r\nmany\r\n1;45000.5;1\r\n");
    run << write("Pump_1/Pump_7.txt", header + records(423, 2000, 45000.3, 1500));
}

void TestParallelLogRead::sameAsOneThread_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("partBytes");
    QTest::newRow("8 threads, whole files") << 8 << (qint64(1) << 40);
    QTest::newRow("8 threads, parts of 64 bytes") << 8 << qint64(64);
    QTest::newRow("3 threads, parts of 1000 bytes") << 3 << qint64(1000);
    QTest::newRow("1 thread, parts of 33 bytes") << 1 << qint64(33);
    QTest::newRow("16 threads, parts of 7 bytes") << 16 << qint64(7);
}

void TestParallelLogRead::sameAsOneThread()
{
    QFETCH(int, threads);
    QFETCH(qint64, partBytes);
    // One thread reading each file whole, as the Import did file by file.
    Reading alone;
    {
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
        QCOMPARE(logs[0].damagedLines, 4);
        QCOMPARE(logs[0].firstDamagedLine, 13); // "11;...;63." after the header and nine records
        QCOMPARE(logs[1].damagedLines, 1);
        QCOMPARE(logs[1].firstDamagedLine, 4);
        // The records and the break at the outage.
        QCOMPARE(int(logs[0].series.front().points.size()), 120 + 1);
        QVERIFY(logs[0].series.front().points[60].isNull);
        QCOMPARE(logs[0].series.front().points[60].x, logs[0].series.front().points[59].x);
    }
}

void TestParallelLogRead::stopKeepsWhatWasTaken()
{
    int taken = 0;
    ParallelLogRead::Receiver receiver;
    receiver.starting = [](int) {};
    receiver.take = [&](int, LoadedLog &&) { return ++taken < 2; };
    ParallelLogRead::run(run, receiver, ParallelLogRead::Settings{4, 16});
    QCOMPARE(taken, 2);
}

void TestParallelLogRead::typicalStepOfManyPoints()
{
    // Beyond the steps that are copied and ordered the median is found by their bits.
    for (const int count : {3, 1000, 70000, 200001}) {
        QRandomGenerator random{quint32(count)};
        CurvePoints points;
        std::vector<double> x;
        double key = 45000;
        for (int i = 0; i < count; ++i) {
            // Mostly a second, sometimes back in time, sometimes the same time, sometimes long.
            const int kind = int(random.bounded(20));
            key += kind == 0 ? -0.5 : kind == 1 ? 0 : kind == 2 ? random.bounded(100.0) : (1 + random.bounded(1e-3)) / 86400;
            points.append(key, 1);
            x.push_back(key);
        }
        std::vector<double> steps;
        CurveBreaks::addSteps(x, steps);
        QCOMPARE(std::bit_cast<quint64>(DataLogCurve::typicalStep(points)),
                 std::bit_cast<quint64>(CurveBreaks::median(steps)));
    }
}

QTEST_MAIN(TestParallelLogRead)
#include "tst_parallellogread.moc"
