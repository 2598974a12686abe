#include "ChartModel.h"
#include "ChartXmlFile.h"
#include "WholeFile.h"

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

const QByteArray SampleSummary = "Flow\t4\t1\t4\t2.5\nLevel\t2\t-1\t0.001\t-0.4995\n";

} // namespace

class TestExportTool : public QObject {
    Q_OBJECT
private slots:
    void everyFormatByExtension_data();
    void everyFormatByExtension();
    void pictureSizes();
    void formatOptionOverridesTheExtension();
    void summaryOfEverySeries();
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
