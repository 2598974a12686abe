#include "charts/files/ChartXmlFile.h"
#include "charts/files/WholeFile.h"
#include "charts/model/ChartModel.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Tool = QStringLiteral(KESTROVA_BINARY_DIR "/tools/kestrova-export/kestrova-export");
constexpr double Noon = 44986.5;

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments, bool withoutDisplay = true)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (withoutDisplay) {
        // As on an unattended machine: no display, no platform chosen.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    }
    // A base folder of its own, without a conf.ini: the Charts page's default colours.
    static QTemporaryDir home;
    environment.insert(QStringLiteral("KESTROVA_HOME"), home.path());
    process.setProcessEnvironment(environment);
    process.start(Tool, arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Flow: 1, 4, gap, 2.5; Level: -1, 1e-3.
QString writeSampleXml(const QTemporaryDir &dir)
{
    ChartModel model;
    ChartSeries *flow = model.addSeries(QStringLiteral("Flow"), 0x0000FF);
    flow->addPoint(Noon, 1);
    flow->addPoint(Noon + 0.001, 4);
    flow->addPoint(Noon + 0.002, 0, QString(), true);
    flow->addPoint(Noon + 0.003, 2.5);
    ChartSeries *level = model.addSeries(QStringLiteral("Level"), 0x00FF00);
    level->addPoint(Noon, -1);
    level->addPoint(Noon + 0.003, 1e-3);
    const QString path = dir.filePath(QStringLiteral("sample.xml"));
    QString error;
    ChartXmlFile::write(path, model, error);
    return path;
}

// Values, minimum, maximum, mean, gaps: a gap is no value.
const QByteArray SampleSummary = "Flow\t3\t1\t4\t2.5\t1\nLevel\t2\t-1\t0.001\t-0.4995\t0\n";

} // namespace

class TestExportTool : public QObject {
    Q_OBJECT
private slots:
    void everyFormatByExtension_data();
    void everyFormatByExtension();
    void pictureSizes();
    void formatOptionOverridesTheExtension();
    void summaryOfEverySeries();
    void logAndTableInputs_data();
    void logAndTableInputs();
    void foldersReadTheWholeRun();
    void damagedLinesAreToldAndTheRestIsWritten_data();
    void damagedLinesAreToldAndTheRestIsWritten();
    void dataFormatsReadBack_data();
    void dataFormatsReadBack();
    void failures_data();
    void failures();
};

void TestExportTool::everyFormatByExtension_data()
{
    QTest::addColumn<QString>("extension");
    for (const char *extension : {"jpg", "png", "gif", "pcx", "vml", "pdf", "eps", "svg", "txt", "csv", "xml", "tee"})
        QTest::newRow(extension) << QString::fromLatin1(extension);
}

void TestExportTool::everyFormatByExtension()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.") + extension);
    const Run run = runTool({writeSampleXml(dir), QStringLiteral("-o"), output});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QVERIFY(QFileInfo(output).size() > 100);
}

void TestExportTool::pictureSizes()
{
    QTemporaryDir dir;
    const QString input = writeSampleXml(dir);
    const QString standard = dir.filePath(QStringLiteral("standard.png"));
    QCOMPARE(runTool({input, QStringLiteral("-o"), standard}).exitCode, 0);
    QCOMPARE(QImageReader(standard).size(), QSize(1024, 640));
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    QCOMPARE(runTool({QStringLiteral("--size"), QStringLiteral("320x200"), input, QStringLiteral("-o"), small}).exitCode, 0);
    QCOMPARE(QImageReader(small).size(), QSize(320, 200));
}

void TestExportTool::formatOptionOverridesTheExtension()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("picture.dat"));
    const Run run = runTool({QStringLiteral("--format"), QStringLiteral("gif"), writeSampleXml(dir), QStringLiteral("-o"), output});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QImageReader reader(output);
    QCOMPARE(reader.format(), QByteArray("gif"));
}

void TestExportTool::summaryOfEverySeries()
{
    QTemporaryDir dir;
    const Run run = runTool({QStringLiteral("--summary"), writeSampleXml(dir)});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, SampleSummary);
}

void TestExportTool::logAndTableInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("summary");
    QTest::newRow("data log") << "Flow_3.txt" << QByteArray("Flow\r\n°C\r\n1\r\n1;44986.5;1.5\r\n2;44986.5000115741;2.5\r\n")
                              << QByteArray("Flow\t2\t1.5\t2.5\t2\t0\n");
    QTest::newRow("tab-separated log") << "plant.txt" << QByteArray("1\t10\n2\t32767\n3\t30\n")
                                       << QByteArray("\t3\t1\t3\t2\t0\n\t2\t10\t30\t20\t1\n");
    QTest::newRow("table") << "plant.csv" << QByteArray("Time\tDate\tA\n12:00:00\t01.03.2023\t5\n12:00:01\t01.03.2023\t7\n")
                           << QByteArray("A\t2\t5\t7\t6\t0\n");
}

void TestExportTool::logAndTableInputs()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, summary);
    QTemporaryDir dir;
    const QString input = dir.filePath(name);
    QString error;
    QVERIFY(WholeFile::write(input, content, error));
    const Run run = runTool({QStringLiteral("--summary"), input});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, summary);
    const QString picture = dir.filePath(QStringLiteral("chart.png"));
    QCOMPARE(runTool({input, QStringLiteral("-o"), picture}).exitCode, 0);
    QCOMPARE(QImageReader(picture).size(), QSize(1024, 640));
}

void TestExportTool::foldersReadTheWholeRun()
{
    QTemporaryDir dir;
    QString error;
    const auto log = [&](const QString &file, double value) {
        QDir().mkpath(QFileInfo(dir.filePath(file)).path());
        const QByteArray text = "Tank\r\nm\r\n0\r\n1;44986.5;" + QByteArray::number(value) + "\r\n";
        QVERIFY(WholeFile::write(dir.filePath(file), text, error));
    };
    log(QStringLiteral("Tank_2/Tank_5.txt"), 5);
    log(QStringLiteral("Tank_2/Tank_6.txt"), 6);
    log(QStringLiteral("Tank_3/Tank_1.txt"), 31);
    log(QStringLiteral("Tank_5/Tank_1.txt"), 99); // after a missing folder: not part of the run
    const QString chosen = dir.filePath(QStringLiteral("Tank_2/Tank_5.txt"));
    Run run = runTool({QStringLiteral("--folders"), QStringLiteral("--summary"), chosen});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("Tank\t3\t5\t31\t14\t0\n"));
    run = runTool({QStringLiteral("--summary"), chosen});
    QCOMPARE(run.out, QByteArray("Tank\t1\t5\t5\t5\t0\n"));
}

void TestExportTool::damagedLinesAreToldAndTheRestIsWritten_data()
{
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QByteArray>("told");
    QTest::newRow("one file") << false
                              << QByteArray("kestrova-export: 2 damaged lines of Tank_1.txt were left out; "
                                            "the first is line 5.\n");
    QTest::newRow("a run") << true
                           << QByteArray("kestrova-export: 3 damaged lines of 2 files were left out; "
                                         "the first is line 5 of Tank_1.txt.\n");
}

void TestExportTool::damagedLinesAreToldAndTheRestIsWritten()
{
    QFETCH(bool, folders);
    QFETCH(QByteArray, told);
    QTemporaryDir dir;
    QString error;
    QDir().mkpath(dir.filePath(QStringLiteral("Tank_1")));
    const QString first = dir.filePath(QStringLiteral("Tank_1/Tank_1.txt"));
    QVERIFY(WholeFile::write(first, "Tank\r\nm\r\n0\r\n1;44986.5;1\r\n2;44986.5\r\n3;44986.50001;3\r\n;;\r\n", error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("Tank_1/Tank_2.txt")),
                             "Tank\r\nm\r\n0\r\n1;44986.50002;4\r\nx;y;z\r\n", error));
    QStringList arguments{QStringLiteral("--summary"), first};
    if (folders)
        arguments.prepend(QStringLiteral("--folders"));
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, told);
    QCOMPARE(run.out, folders ? QByteArray("Tank\t3\t1\t4\t2.6666666666666665\t0\n") : QByteArray("Tank\t2\t1\t3\t2\t0\n"));
}

void TestExportTool::dataFormatsReadBack_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("chart file") << QStringLiteral("tee");
    QTest::newRow("XML") << QStringLiteral("xml");
}

void TestExportTool::dataFormatsReadBack()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("copy.") + extension);
    QCOMPARE(runTool({writeSampleXml(dir), QStringLiteral("-o"), output}).exitCode, 0);
    const Run run = runTool({QStringLiteral("--summary"), output});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, SampleSummary);
}

void TestExportTool::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing input") << QStringList{"missing.xml", "-o", "out.png"} << "does not exist";
    QTest::newRow("malformed input") << QStringList{"broken.xml", "-o", "out.png"} << "Cannot load";
    QTest::newRow("newer chart file") << QStringList{"newer.tee", "-o", "out.png"} << "newer Kestrova";
    QTest::newRow("unknown input kind") << QStringList{"sample.dat", "-o", "out.png"} << "not a file Kestrova imports";
    QTest::newRow("unknown extension") << QStringList{"sample.xml", "-o", "out.bmp"} << "Unknown format \"bmp\"";
    QTest::newRow("unknown format") << QStringList{"--format", "tiff", "sample.xml", "-o", "out.png"}
                                    << "Unknown format \"tiff\"";
    QTest::newRow("no output") << QStringList{"sample.xml"} << "No output file";
    QTest::newRow("bad size") << QStringList{"--size", "big", "sample.xml", "-o", "out.png"} << "is not WIDTHxHEIGHT";
    QTest::newRow("table without data") << QStringList{"empty.csv", "-o", "out.png"} << "has no data";
    QTest::newRow("bad table") << QStringList{"bad.csv", "-o", "out.png"} << "not a valid date";
    QTest::newRow("log that is no log") << QStringList{"words.txt", "-o", "out.png"} << "Line 2";
    QTest::newRow("log of zero bytes") << QStringList{"--summary", "zeros.txt"} << "holds no log that can be read";
    QTest::newRow("unwritable output") << QStringList{"sample.xml", "-o", "no/such/folder/out.png"} << "Cannot create";
}

void TestExportTool::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    writeSampleXml(dir);
    QString error;
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("broken.xml")), "<kestrova-chart version=\"1\"><series", error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("newer.tee")), QByteArray("KSTVCHRT\x09\0\0\0", 12), error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("sample.dat")), "1\t2\n", error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("empty.csv")), "Time\tDate\tA\n", error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("bad.csv")), "Time\tDate\tA\n12:00:00\tyesterday\t1\n", error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("words.txt")), "1\t2\nthree\tfour\n", error));
    QVERIFY(WholeFile::write(dir.filePath(QStringLiteral("zeros.txt")), QByteArray(2000, '\0'), error));
    for (QString &argument : arguments)
        if (!argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("tiff") && argument != QLatin1String("big"))
            argument = dir.filePath(argument);
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("kestrova-export: "), run.err.constData());
    QVERIFY2(run.err.count('\n') == 1 && run.err.endsWith('\n'), run.err.constData());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.png"))));
}

QTEST_GUILESS_MAIN(TestExportTool)
#include "tst_exporttool.moc"
