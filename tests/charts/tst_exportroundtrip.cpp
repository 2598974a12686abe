#include "charts/export/ChartExport.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/SeriesPalette.h"
#include "charts/windows/ChartsPage.h"
#include "tests/charts/support/TempHome.h"
#include "tests/support/RecordingSeam.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double Noon = 44986.5; // 1 Mar 2023 12:00
constexpr double Millisecond = 1.0 / 86400000.0;

// Two curves that share their times, as a table or a log of two columns holds them:
// milliseconds in the times, values without a short decimal form, a gap.
void fillChart(ChartModel &model)
{
    ChartSeries *flow = model.addSeries(QStringLiteral("Flow"), 0x0000FF);
    ChartSeries *level = model.addSeries(QStringLiteral("Level"), 0x00FF00);
    for (int i = 0; i < 50; ++i) {
        const double x = Noon + i * 70 * Millisecond;
        flow->addPoint(x, std::sin(i / 3.0) * 100 / 3.0, QString(), i == 20);
        level->addPoint(x, -i * 0.1);
    }
}

// X values that went through a text of milliseconds come back within a fraction of one.
void compareSeries(const ChartModel &read, const ChartModel &written, bool exactX)
{
    QCOMPARE(read.seriesCount(), written.seriesCount());
    for (int s = 0; s < written.seriesCount(); ++s) {
        const ChartSeries &a = *read.series(s);
        const ChartSeries &e = *written.series(s);
        QCOMPARE(a.count(), e.count());
        for (int p = 0; p < e.count(); ++p) {
            QCOMPARE(a.point(p).isNull, e.point(p).isNull);
            if (exactX)
                QCOMPARE(a.point(p).x, e.point(p).x);
            else
                QVERIFY2(std::abs(a.point(p).x - e.point(p).x) < Millisecond / 10,
                         qPrintable(QStringLiteral("series %1 point %2").arg(s).arg(p)));
            if (!e.point(p).isNull)
                QCOMPARE(a.point(p).y, e.point(p).y);
        }
    }
}

} // namespace

class TestExportRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void xmlKeepsEverySeries();
    void chartFileKeepsSeriesAxesAndZoom();
    void textComesBackAsALog();
    void csvComesBackAsATable();
    void tablesKeepCurvesReadAtOtherTimes_data();
    void tablesKeepCurvesReadAtOtherTimes();
    void tablesWrittenBeforeStillImport_data();
    void tablesWrittenBeforeStillImport();

private:
    QString exportFrom(ChartsPage &source, ExportFormat format);

    std::unique_ptr<TempHome> home;
    std::unique_ptr<RecordingSeam> seam;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ChartsPage> source;
    std::unique_ptr<ChartsPage> target;
};

void TestExportRoundTrip::init()
{
    home = std::make_unique<TempHome>();
    seam = std::make_unique<RecordingSeam>();
    dir = std::make_unique<QTemporaryDir>();
    source = std::make_unique<ChartsPage>();
    target = std::make_unique<ChartsPage>();
    fillChart(*source->chartModel());
}

void TestExportRoundTrip::cleanup()
{
    QVERIFY2(seam->messages.isEmpty(), qPrintable(seam->messages.join('\n')));
    target.reset();
    source.reset();
    seam.reset();
    home.reset();
}

QString TestExportRoundTrip::exportFrom(ChartsPage &page, ExportFormat format)
{
    const QString path = dir->filePath(QStringLiteral("chart.") + ChartExport::info(format).extensions.first());
    QString error;
    if (!ChartExport::exportChart(*page.chart(), format, path, QSize(), error))
        qWarning("%s", qPrintable(error));
    return path;
}

void TestExportRoundTrip::xmlKeepsEverySeries()
{
    source->chartModel()->series(1)->setVisible(false);
    source->chartModel()->series(1)->setDrawnAsSteps(true); // a coil's curve
    target->openFile(exportFrom(*source, ExportFormat::Xml));
    compareSeries(*target->chartModel(), *source->chartModel(), true);
    for (int s = 0; s < 2; ++s) {
        QCOMPARE(target->chartModel()->series(s)->title(), source->chartModel()->series(s)->title());
        QCOMPARE(target->chartModel()->series(s)->colour(), source->chartModel()->series(s)->colour());
        QCOMPARE(target->chartModel()->series(s)->visible(), source->chartModel()->series(s)->visible());
        QCOMPARE(target->chartModel()->series(s)->drawnAsSteps(), s == 1);
        QVERIFY(target->chartModel()->series(s)->xIsDateTime());
    }
}

void TestExportRoundTrip::chartFileKeepsSeriesAxesAndZoom()
{
    ChartView &chart = *source->chart();
    chart.setLeftAxisTitle(QStringLiteral("m³/h"));
    chart.setLeftAxisDecimals(2);
    chart.setLeftAxisIncrement(0.01);
    chart.setBackgroundColour(Qt::white);
    chart.setLabelColour(Qt::black);
    source->setLegendShown(false);
    const ZoomWindow zoom{-10, 20.5, Noon + 100 * Millisecond, Noon + 2000 * Millisecond};
    chart.setZoomWindow(zoom);

    source->chartModel()->series(0)->setDrawnAsSteps(true);
    target->chartModel()->addSeries(QStringLiteral("Replaced"), 0)->addPoint(Noon, 1);
    target->openFile(exportFrom(*source, ExportFormat::ChartFile));
    compareSeries(*target->chartModel(), *source->chartModel(), true);
    QVERIFY(target->chartModel()->series(0)->drawnAsSteps());
    QVERIFY(!target->chartModel()->series(1)->drawnAsSteps());
    QCOMPARE(target->chartModel()->series(0)->title(), QStringLiteral("Flow"));
    const ChartView &read = *target->chart();
    QCOMPARE(read.leftAxisTitle(), QStringLiteral("m³/h"));
    QCOMPARE(read.zoomWindow(), zoom);
    QVERIFY(!read.leftAxisAutomatic());
    QVERIFY(!read.bottomAxisAutomatic());
    QVERIFY(!read.legendShown());
    QVERIFY(!target->showLegendBox()->isChecked());
}

void TestExportRoundTrip::textComesBackAsALog()
{
    target->openFile(exportFrom(*source, ExportFormat::Text));
    compareSeries(*target->chartModel(), *source->chartModel(), false);
    // The log's title row names the curves; they come back in the palette's colours.
    for (int s = 0; s < 2; ++s) {
        QCOMPARE(target->chartModel()->series(s)->title(), source->chartModel()->series(s)->title());
        QCOMPARE(target->chartModel()->series(s)->colour(), paletteColour(s));
        QVERIFY(target->chartModel()->series(s)->xIsDateTime());
    }
}

void TestExportRoundTrip::csvComesBackAsATable()
{
    target->openFile(exportFrom(*source, ExportFormat::Csv));
    compareSeries(*target->chartModel(), *source->chartModel(), false);
    QCOMPARE(target->chartModel()->series(0)->title(), QStringLiteral("Flow"));
    QCOMPARE(target->chartModel()->series(1)->title(), QStringLiteral("Level"));
}

void TestExportRoundTrip::tablesKeepCurvesReadAtOtherTimes_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("text") << ExportFormat::Text;
    QTest::newRow("CSV") << ExportFormat::Csv;
}

void TestExportRoundTrip::tablesKeepCurvesReadAtOtherTimes()
{
    // Each row of the table holds a value of one curve only; the 16-bit limits are real values.
    QFETCH(ExportFormat, format);
    ChartModel &model = *source->chartModel();
    model.clear();
    ChartSeries *flow = model.addSeries(QStringLiteral("Flow"), 0x0000FF);
    ChartSeries *level = model.addSeries(QString(), 0x00FF00);
    for (int i = 0; i < 10; ++i) {
        flow->addPoint(Noon + 2 * i * 100 * Millisecond, i == 3 ? 32767 : i == 4 ? -32768 : i, QString(), i == 6);
        level->addPoint(Noon + (2 * i + 1) * 100 * Millisecond, -i);
    }
    target->openFile(exportFrom(*source, format));
    compareSeries(*target->chartModel(), model, false);
    QCOMPARE(target->chartModel()->series(0)->title(), QStringLiteral("Flow"));
    QCOMPARE(target->chartModel()->series(1)->title(), QStringLiteral("Series 2"));
}

void TestExportRoundTrip::tablesWrittenBeforeStillImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Their gaps were an empty cell and 32767.
    QTest::newRow("CSV") << "old.csv"
                         << QByteArray("Time\tDate\tFlow\r\n"
                                       "12:00:00.000\t01.03.2023\t1.5\r\n"
                                       "12:00:00.070\t01.03.2023\t\r\n"
                                       "12:00:00.140\t01.03.2023\t2.5\r\n");
    QTest::newRow("text") << "old.txt"
                          << QByteArray("2023-03-01-12:00:00.000\t1.5\r\n"
                                        "2023-03-01-12:00:00.070\t32767\r\n"
                                        "2023-03-01-12:00:00.140\t2.5\r\n");
}

void TestExportRoundTrip::tablesWrittenBeforeStillImport()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFile file(dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ChartModel expected;
    ChartSeries *flow = expected.addSeries(QString(), 0);
    flow->addPoint(Noon, 1.5);
    flow->addPoint(Noon + 70 * Millisecond, 0, QString(), true);
    flow->addPoint(Noon + 140 * Millisecond, 2.5);
    target->openFile(file.fileName());
    compareSeries(*target->chartModel(), expected, false);
}

QTEST_MAIN(TestExportRoundTrip)
#include "tst_exportroundtrip.moc"
