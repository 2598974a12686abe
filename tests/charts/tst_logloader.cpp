#include "charts/logs/ChartImport.h"
#include "charts/logs/LogFileLoad.h"
#include "charts/logs/LogLoader.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "tests/charts/support/ChartFingerprint.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <bit>

// The loader joins the data logs of a run where it reads them; the chart it
// fills is, to the bit, the chart of the same files added one by one, also when
// the run changes channel, breaks, holds files that are no data logs, or is
// cancelled after any file.
class TestLogLoader : public QObject {
    Q_OBJECT
private slots:
    void runGivesTheChartOfItsFiles_data();
    void runGivesTheChartOfItsFiles();
    void cancelKeepsTheFilesTold_data();
    void cancelKeepsTheFilesTold();
    void singleFileIsTakenOverWithoutCopy();

private:
    QStringList writeRun(const QList<QByteArray> &files);
    QTemporaryDir dir;
    int runs = 0;
};

namespace {

constexpr double Second = 1.0 / 86400.0;

// A data log of `count` records a second apart from `firstDay`; every 11th a gap.
QByteArray dataLog(const QByteArray &channel, double firstDay, int count, int firstValue = 0)
{
    QByteArray text = channel + "\r\nbar\r\n1\r\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i + 1) + ';' + QByteArray::number(firstDay + i * Second, 'f', 10) + ';' +
                (i % 11 == 4 ? QByteArray("NAN") : QByteArray::number(firstValue + i * 0.5, 'f', 1)) + "\r\n";
    return text;
}

// The chart of the files read and added one by one, the first `files` of them.
QByteArray chartOfFiles(const QStringList &paths, qsizetype files)
{
    ChartView chart;
    for (const QString &path : paths.first(std::min(files, paths.size()))) {
        LoadedLog log = loadLogFile(path);
        if (log.ok())
            addLogToChart(chart, std::move(log));
    }
    return chartFingerprint(*chart.model());
}

struct Loaded {
    QByteArray chart;
    int filesLoaded = 0;
    QStringList damagedNotes;
};

// What the loader gives a chart, cancelled in the handler of the `cancelAfter`-th file (0: never).
Loaded load(const QStringList &paths, int cancelAfter = 0)
{
    Loaded loaded;
    ChartView chart;
    LogLoader loader;
    QObject::connect(&loader, &LogLoader::fileLoaded, &chart, [&](LoadedLog &log) {
        ++loaded.filesLoaded;
        if (const QString note = damagedLinesNote(log); !note.isEmpty())
            loaded.damagedNotes << note;
        if (log.ok())
            addLogToChart(chart, std::move(log));
        if (loaded.filesLoaded == cancelAfter)
            loader.cancel();
    });
    QObject::connect(&loader, &LogLoader::runLoaded, &chart, [&](LoadedLog &log) { addLogToChart(chart, std::move(log)); });
    QEventLoop wait;
    QObject::connect(&loader, &LogLoader::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(20000, &wait, &QEventLoop::quit);
    loader.start([paths] { return paths; });
    wait.exec();
    loaded.chart = chartFingerprint(*chart.model());
    return loaded;
}

} // namespace

QStringList TestLogLoader::writeRun(const QList<QByteArray> &files)
{
    QStringList paths;
    ++runs;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("Run%1/Run_%2.txt").arg(runs).arg(i + 1));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(files[i]) != files[i].size())
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

void TestLogLoader::runGivesTheChartOfItsFiles_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    const double day = 45000;
    QTest::newRow("one file") << QList<QByteArray>{dataLog("Pump", day, 50)};
    QTest::newRow("files that follow on") << QList<QByteArray>{dataLog("Pump", day, 50), dataLog("Pump", day + 50 * Second, 50),
                                                               dataLog("Pump", day + 100 * Second, 3)};
    QTest::newRow("an outage between files")
        << QList<QByteArray>{dataLog("Pump", day, 50), dataLog("Pump", day + 0.5, 50), dataLog("Pump", day + 0.5 + 50 * Second, 5)};
    // A file that starts with a gap and one that ends with one: no break is added after a gap.
    QTest::newRow("gaps at the seams") << QList<QByteArray>{dataLog("Pump", day, 5) + "6;45000.1;NAN\r\n",
                                                            dataLog("Pump", day + 0.2, 9)};
    QTest::newRow("the channel changes and comes back")
        << QList<QByteArray>{dataLog("Pump", day, 20), dataLog("Tank", day + 0.1, 20, 100), dataLog("Tank", day + 0.2, 20),
                             dataLog("Pump", day + 0.3, 20, 7)};
    QTest::newRow("files that are no data logs among them")
        << QList<QByteArray>{dataLog("Pump", day, 20), QByteArray("1\t2\n3\t4\n"), dataLog("Pump", day + 1, 20),
                             QByteArray("Pump\r\nbar\r\nmany\r\n1;45000.5;1\r\n"), dataLog("Pump", day + 2, 20)};
    QTest::newRow("empty placeholders and damaged lines")
        << QList<QByteArray>{QByteArray("Pump\r\nbar\r\n1\r\n"), dataLog("Pump", day, 20) + "21;45000.1;63.\r\n",
                             dataLog("Pump", day + 1, 20), QByteArray("Pump\r\nbar\r\n1\r\n")};
    QTest::newRow("a clock set back") << QList<QByteArray>{dataLog("Pump", day + 1, 20), dataLog("Pump", day, 20),
                                                           dataLog("Pump", day + 2, 20)};
}

void TestLogLoader::runGivesTheChartOfItsFiles()
{
    QFETCH(QList<QByteArray>, files);
    const QStringList paths = writeRun(files);
    const Loaded loaded = load(paths);
    QCOMPARE(loaded.filesLoaded, paths.size());
    QCOMPARE(loaded.chart, chartOfFiles(paths, paths.size()));
    QStringList notes;
    for (const QString &path : paths)
        if (const QString note = damagedLinesNote(loadLogFile(path)); !note.isEmpty())
            notes << note;
    QCOMPARE(loaded.damagedNotes, notes);
}

void TestLogLoader::cancelKeepsTheFilesTold_data()
{
    QTest::addColumn<int>("cancelAfter");
    for (const int files : {1, 2, 5, 6, 7, 39, 40})
        QTest::addRow("after %d files", files) << files;
}

void TestLogLoader::cancelKeepsTheFilesTold()
{
    QFETCH(int, cancelAfter);
    // A long run, so the reading is ahead of the window when it cancels; the
    // channel changes after file 6 and the 7th file is no data log.
    QList<QByteArray> files;
    for (int i = 0; i < 40; ++i)
        files << (i == 6 ? QByteArray("1\t2\n") : dataLog(i < 6 ? "Pump" : "Tank", 45000 + i * 0.01, 200, i));
    const QStringList paths = writeRun(files);
    const Loaded loaded = load(paths, cancelAfter);
    QCOMPARE(loaded.filesLoaded, cancelAfter);
    QCOMPARE(loaded.chart, chartOfFiles(paths, cancelAfter));
}

void TestLogLoader::singleFileIsTakenOverWithoutCopy()
{
    // The points a file was read into become the chart's own: the loader's join
    // and the chart's hand-over move them, summed up on the reading thread.
    const QStringList paths = writeRun({dataLog("Pump", 45000, 5000)});
    ChartView chart;
    LogLoader loader;
    const QCPGraphData *read = nullptr;
    bool summedUp = false;
    QObject::connect(&loader, &LogLoader::runLoaded, &chart, [&](LoadedLog &log) {
        read = log.series.front().points.stored().constData();
        // Summed up where it was read, for the chart's first picture.
        summedUp = log.series.front().points.takeSummary() != nullptr;
        addLogToChart(chart, std::move(log));
    });
    QEventLoop wait;
    QObject::connect(&loader, &LogLoader::finished, &wait, &QEventLoop::quit);
    loader.start([paths] { return paths; });
    wait.exec();
    QVERIFY(read != nullptr);
    QVERIFY(summedUp);
    QCOMPARE(chart.model()->series(0)->drawingPoints()->constBegin(), read);
}

QTEST_MAIN(TestLogLoader)
#include "tst_logloader.moc"
