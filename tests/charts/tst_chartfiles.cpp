#include "charts/files/ChartFile.h"
#include "charts/files/ChartTextTable.h"
#include "charts/files/ChartXmlFile.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ImportLimits.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <bit>
#include <cmath>

namespace {

constexpr double Noon = 44986.5; // 1 Mar 2023 12:00
constexpr double Millisecond = 1.0 / 86400000.0;

// Two curves as imports and live channels leave them: date-time X with
// milliseconds, a gap, values that have no short decimal form, an untitled
// and a hidden curve, a title with XML's special characters.
void fillSample(ChartModel &model)
{
    ChartSeries *flow = model.addSeries(QStringLiteral("Flow <m³/h> & \"more\""), 0x0000FF);
    for (int i = 0; i < 200; ++i)
        flow->addPoint(Noon + i * 70 * Millisecond, std::sin(i / 7.0) * 1e3 / 3.0);
    flow->addPoint(Noon + 200 * 70 * Millisecond, 0, QString(), true);
    flow->addPoint(Noon + 201 * 70 * Millisecond, -0.1);
    ChartSeries *untitled = model.addSeries(QString(), 0x80FF00);
    untitled->addPoint(Noon, 1e-300);
    untitled->addPoint(Noon + 1, 123456789.123);
    untitled->setVisible(false);
    untitled->setXIsDateTime(false);
    untitled->setPointMarkers(true);
    model.addSeries(QStringLiteral("Empty"), 0xFFFFFF);
}

void compareModels(const ChartModel &actual, const ChartModel &expected)
{
    QCOMPARE(actual.seriesCount(), expected.seriesCount());
    for (int s = 0; s < expected.seriesCount(); ++s) {
        const ChartSeries &a = *actual.series(s);
        const ChartSeries &e = *expected.series(s);
        QCOMPARE(a.title(), e.title());
        QCOMPARE(a.colour(), e.colour());
        QCOMPARE(a.visible(), e.visible());
        QCOMPARE(a.xIsDateTime(), e.xIsDateTime());
        QCOMPARE(a.pointMarkers(), e.pointMarkers());
        QCOMPARE(a.count(), e.count());
        for (int p = 0; p < e.count(); ++p) {
            QCOMPARE(a.point(p).isNull, e.point(p).isNull);
            QCOMPARE(a.point(p).x, e.point(p).x);
            if (!e.point(p).isNull)
                QCOMPARE(a.point(p).y, e.point(p).y);
        }
    }
}

ChartSettings sampleSettings()
{
    ChartSettings settings;
    settings.backgroundColour = 0xFFFFFF;
    settings.axisColour = 0x123456;
    settings.gridColour = 0x00FF00;
    settings.labelColour = 0x000000;
    settings.leftAxisTitle = QStringLiteral("°C");
    settings.leftAxisDecimals = 2;
    settings.leftAxisIncrement = 0.01;
    settings.bottomAxisDateTimeFormat = QStringLiteral("hh:mm:ss\ndd.MM.yyyy");
    settings.legendVisible = false;
    settings.zoom = ZoomWindow{-1.5, 2.25, Noon, Noon + 0.125};
    settings.leftAxisAutomatic = false;
    settings.bottomAxisAutomatic = true;
    return settings;
}

QByteArray withVersion(QByteArray chartFile, quint32 version)
{
    qToLittleEndian(version, chartFile.data() + 8);
    return chartFile;
}

} // namespace

class TestChartFiles : public QObject {
    Q_OBJECT
private slots:
    void chartFileKeepsSeriesSettingsAndZoom();
    void chartFileReplacesTheChartsSeries();
    void xmlKeepsSeriesAndAppends();
    void xmlIsPlainXml();
    void refusedChartFiles_data();
    void refusedChartFiles();
    void refusedXmlFiles_data();
    void refusedXmlFiles();
    void curvesBeyondWhatAChartTakesAreRefused_data();
    void curvesBeyondWhatAChartTakesAreRefused();
    void tabTextRows();
    void csvRows();
};

void TestChartFiles::chartFileKeepsSeriesSettingsAndZoom()
{
    QTemporaryDir dir;
    ChartModel written;
    fillSample(written);
    const QString path = dir.filePath(QStringLiteral("chart.tee"));
    QString error;
    QVERIFY2(ChartFile::write(path, written, sampleSettings(), error), qPrintable(error));

    ChartModel read;
    ChartSettings settings;
    QVERIFY2(ChartFile::read(path, read, settings, error), qPrintable(error));
    compareModels(read, written);
    QCOMPARE(settings, sampleSettings());
}

void TestChartFiles::chartFileReplacesTheChartsSeries()
{
    ChartModel written;
    fillSample(written);
    ChartModel chart;
    chart.addSeries(QStringLiteral("Old"), 0)->addPoint(1, 2);
    ChartSettings settings;
    QString error;
    QVERIFY(ChartFile::fromBytes(ChartFile::toBytes(written, sampleSettings()), chart, settings, error));
    compareModels(chart, written);
}

void TestChartFiles::xmlKeepsSeriesAndAppends()
{
    QTemporaryDir dir;
    ChartModel written;
    fillSample(written);
    const QString path = dir.filePath(QStringLiteral("chart.xml"));
    QString error;
    QVERIFY2(ChartXmlFile::write(path, written, error), qPrintable(error));

    ChartModel read;
    read.addSeries(QStringLiteral("Already there"), 0x00FF00)->addPoint(Noon, 5);
    QVERIFY2(ChartXmlFile::read(path, read, error), qPrintable(error));
    QCOMPARE(read.seriesCount(), written.seriesCount() + 1);
    QCOMPARE(read.series(0)->title(), QStringLiteral("Already there"));
    read.removeSeriesAt(0);
    compareModels(read, written);
}

void TestChartFiles::xmlIsPlainXml()
{
    ChartModel model;
    fillSample(model);
    const QByteArray xml = ChartXmlFile::toBytes(model);
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(xml.contains("<kestrova-chart version=\"1\">"));
    QVERIFY(xml.contains("colour=\"#FF0000\""));
    QVERIFY(xml.contains("title=\"Flow &lt;m³/h&gt; &amp; &quot;more&quot;\""));
    QVERIFY(xml.contains("<gap x="));
}

void TestChartFiles::refusedChartFiles_data()
{
    ChartModel model;
    fillSample(model);
    const QByteArray good = ChartFile::toBytes(model, sampleSettings());
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("newer version") << withVersion(good, ChartFile::Version + 1) << QStringLiteral("newer Kestrova");
    QTest::newRow("version 0") << withVersion(good, 0) << QStringLiteral("version 0");
    QTest::newRow("cut short") << good.left(good.size() - 5) << QStringLiteral("damaged");
    QTest::newRow("cut in the header") << good.left(10) << QStringLiteral("damaged");
    QTest::newRow("data after the end") << good + "x" << QStringLiteral("damaged");
    QTest::newRow("not a chart file") << QByteArray("Flow\r\n°C\r\n2\r\n") << QStringLiteral("not a Kestrova chart");
    QByteArray hugeCount = good;
    // The point count of the first series claims far more than the file holds.
    const QByteArray title = model.series(0)->title().toUtf8();
    const qsizetype countAt = hugeCount.indexOf(title) + title.size() + 4 + 1; // after colour and visibility
    qToLittleEndian(quint32(0x7FFFFFFF), hugeCount.data() + countAt);
    QTest::newRow("impossible point count") << hugeCount << QStringLiteral("damaged");
    QByteArray unknownFlag = good;
    unknownFlag[countAt - 1] = char(0x81);
    QTest::newRow("unknown series flag") << unknownFlag << QStringLiteral("damaged");

    // Settings no chart can have, each of which once cost gigabytes or a hang when drawn.
    const qsizetype decimalsAt = 8 + 4 + 4 * 4 + 4 + sampleSettings().leftAxisTitle.toUtf8().size();
    const qsizetype incrementAt = decimalsAt + 4;
    const qsizetype zoomAt = incrementAt + 8 + 4 + sampleSettings().bottomAxisDateTimeFormat.toUtf8().size() + 3;
    const auto withInt = [&](qsizetype at, qint32 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    const auto withDouble = [&](qsizetype at, double value) {
        QByteArray bytes = good;
        qToLittleEndian(std::bit_cast<quint64>(value), bytes.data() + at);
        return bytes;
    };
    QCOMPARE(withInt(decimalsAt, sampleSettings().leftAxisDecimals), good);
    QCOMPARE(withDouble(zoomAt + 24, sampleSettings().zoom.bottomMax), good);
    QTest::newRow("value labels of a billion decimals") << withInt(decimalsAt, 0x58000000) << QStringLiteral("damaged");
    QTest::newRow("16 decimals") << withInt(decimalsAt, 16) << QStringLiteral("damaged");
    QTest::newRow("decimals -3") << withInt(decimalsAt, -3) << QStringLiteral("damaged");
    QTest::newRow("increment 0") << withDouble(incrementAt, 0) << QStringLiteral("damaged");
    QTest::newRow("increment NaN") << withDouble(incrementAt, std::nan("")) << QStringLiteral("damaged");
    QTest::newRow("zoom to infinity") << withDouble(zoomAt + 8, HUGE_VAL) << QStringLiteral("damaged");
    QTest::newRow("zoom from NaN") << withDouble(zoomAt + 16, std::nan("")) << QStringLiteral("damaged");
}

void TestChartFiles::refusedChartFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ChartModel chart;
    chart.addSeries(QStringLiteral("Kept"), 0x00FF00)->addPoint(Noon, 5);
    ChartSettings settings;
    settings.leftAxisTitle = QStringLiteral("kept");
    QString error;
    QVERIFY(!ChartFile::fromBytes(bytes, chart, settings, error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(chart.seriesCount(), 1);
    QCOMPARE(chart.series(0)->count(), 1);
    QCOMPARE(settings.leftAxisTitle, QStringLiteral("kept"));
}

void TestChartFiles::refusedXmlFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray series = "<series title=\"A\" colour=\"#FF0000\" visible=\"true\"><point x=\"1\" y=\"2\"/>";
    QTest::newRow("newer version") << QByteArray("<kestrova-chart version=\"2\">" + series + "</series></kestrova-chart>")
                                   << QStringLiteral("newer Kestrova");
    QTest::newRow("no version") << QByteArray("<kestrova-chart>" + series + "</series></kestrova-chart>")
                                << QStringLiteral("no valid version");
    QTest::newRow("version beyond any integer") << QByteArray("<kestrova-chart version=\"195166435068\"/>")
                                                << QStringLiteral("version 195166435068, written by a newer");
    QTest::newRow("version 1.5") << QByteArray("<kestrova-chart version=\"1.5\"/>") << QStringLiteral("no valid version");
    QTest::newRow("cut short") << QByteArray("<kestrova-chart version=\"1\">" + series) << QString();
    QTest::newRow("bad number") << QByteArray("<kestrova-chart version=\"1\"><series title=\"A\" colour=\"#FF0000\" "
                                              "visible=\"true\"><point x=\"1,5\" y=\"2\"/></series></kestrova-chart>")
                                << QStringLiteral("no valid x or y");
    QTest::newRow("bad colour") << QByteArray("<kestrova-chart version=\"1\"><series title=\"A\" colour=\"red\" "
                                              "visible=\"true\"></series></kestrova-chart>")
                                << QStringLiteral("no valid colour");
    QTest::newRow("bad kind of X") << QByteArray("<kestrova-chart version=\"1\"><series title=\"A\" colour=\"#FF0000\" "
                                                 "visible=\"true\" xvalues=\"days\"></series></kestrova-chart>")
                                   << QStringLiteral("no valid kind of X values");
    QTest::newRow("another XML") << QByteArray("<html><body/></html>") << QStringLiteral("not a Kestrova chart");
    QTest::newRow("unknown element") << QByteArray("<kestrova-chart version=\"1\"><axis/></kestrova-chart>")
                                     << QStringLiteral("unexpected element <axis>");
}

void TestChartFiles::refusedXmlFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ChartModel chart;
    chart.addSeries(QStringLiteral("Kept"), 0x00FF00)->addPoint(Noon, 5);
    QString error;
    QVERIFY(!ChartXmlFile::fromBytes(bytes, chart, error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(chart.seriesCount(), 1);
}

void TestChartFiles::curvesBeyondWhatAChartTakesAreRefused_data()
{
    QTest::addColumn<bool>("xml");
    QTest::addColumn<int>("curves");
    QTest::addColumn<QString>("reason"); // empty: taken
    QTest::newRow("chart file, as many as a chart takes") << false << MaxImportedSeries << QString();
    QTest::newRow("chart file, one more") << false << MaxImportedSeries + 1 << tooManySeriesText(MaxImportedSeries + 1);
    QTest::newRow("XML, as many as a chart takes") << true << MaxImportedSeries << QString();
    QTest::newRow("XML, one more") << true << MaxImportedSeries + 1
                                   << QStringLiteral("The file holds more than %1 curves").arg(MaxImportedSeries);
}

void TestChartFiles::curvesBeyondWhatAChartTakesAreRefused()
{
    QFETCH(bool, xml);
    QFETCH(int, curves);
    QFETCH(QString, reason);
    ChartModel stored;
    for (int i = 0; i < curves; ++i)
        stored.addSeries(QString::number(i), 0x0000FF)->addPoint(Noon, i);
    const QByteArray bytes = xml ? ChartXmlFile::toBytes(stored) : ChartFile::toBytes(stored, sampleSettings());
    ChartModel chart;
    chart.addSeries(QStringLiteral("Kept"), 0x00FF00);
    ChartSettings settings;
    QString error;
    const bool taken = xml ? ChartXmlFile::fromBytes(bytes, chart, error) : ChartFile::fromBytes(bytes, chart, settings, error);
    if (reason.isEmpty()) {
        QVERIFY2(taken, qPrintable(error));
        QCOMPARE(chart.seriesCount(), xml ? curves + 1 : curves);
    } else {
        QVERIFY(!taken);
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(chart.seriesCount(), 1);
        QCOMPARE(settings, ChartSettings());
    }
}

void TestChartFiles::tabTextRows()
{
    ChartModel model;
    ChartSeries *a = model.addSeries(QStringLiteral("A"), 0);
    ChartSeries *b = model.addSeries(QStringLiteral("B"), 0);
    a->addPoint(Noon, 1.5);
    a->addPoint(Noon + 1000 * Millisecond, 0, QString(), true);
    a->addPoint(Noon + 2250 * Millisecond, -3);
    b->addPoint(Noon, 10);
    b->addPoint(Noon + 2250 * Millisecond, 0.1);
    b->addPoint(Noon + 3000 * Millisecond, 32767); // a value, not the mark of a missing reading
    QCOMPARE(ChartTextTable::toTabText(model), QByteArray("Time\tA\tB\r\n"
                                                          "2023-03-01-12:00:00.000\t1.5\t10\r\n"
                                                          "2023-03-01-12:00:01.000\tgap\t-\r\n"
                                                          "2023-03-01-12:00:02.250\t-3\t0.1\r\n"
                                                          "2023-03-01-12:00:03.000\t-\t32767\r\n"));
}

void TestChartFiles::csvRows()
{
    ChartModel model;
    ChartSeries *a = model.addSeries(QStringLiteral("Flow\tout"), 0);
    ChartSeries *b = model.addSeries(QString(), 0);
    a->addPoint(Noon + 500 * Millisecond, 2);
    b->addPoint(Noon, 7);
    b->addPoint(Noon + 500 * Millisecond, 0, QString(), true);
    QCOMPARE(ChartTextTable::toCsv(model), QByteArray("Time\tDate\tFlow out\tSeries 2\r\n"
                                                      "12:00:00.000\t01.03.2023\t\t7\r\n"
                                                      "12:00:00.500\t01.03.2023\t2\tgap\r\n"));
}

QTEST_GUILESS_MAIN(TestChartFiles)
#include "tst_chartfiles.moc"
