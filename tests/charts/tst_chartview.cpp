#include "ChartStyle.h"
#include "TChartModel.h"
#include "TChartView.h"

#include <QImage>
#include <QTest>
#include <qcustomplot.h>

namespace {

// Days since 30 Dec 1899: 1 Mar 2023 12:00.
constexpr double kNoon = 44986.5;
constexpr double kSecond = 1.0 / 86400.0;

void Fill(TChartSeries *series, int count, double firstY = 0)
{
    for (int i = 0; i < count; ++i)
        series->AddPoint(kNoon + i * kSecond, firstY + i);
}

int DistinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

bool ContainsColour(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestChartView : public QObject {
    Q_OBJECT
private slots:
    void legendCheckBoxHidesAndShowsCurve();
    void manyPointsGiveFewReplots();
    void hiddenChartWaitsUntilShown();
    void coveredChartWaitsUntilRaised();
    void zoomPercent_data();
    void zoomPercent();
    void fitBestScalesToData();
    void zoomWindowRoundTripInDays();
    void bottomAxisShowsTimeOfDay();
    void perspectiveDrawsThePlot();
    void perspectiveShowsChartWalls_data();
    void perspectiveShowsChartWalls();
    void lightLegendTextHasDarkRim_data();
    void lightLegendTextHasDarkRim();
    void chartStyle_data();
    void chartStyle();
    void axisIncrement_data();
    void axisIncrement();
    void trimmedCurveMatchesModel();
};

void TestChartView::legendCheckBoxHidesAndShowsCurve()
{
    TChartView view;
    view.resize(600, 400);
    TChartSeries *flow = view.Model()->AddSeries("Flow", 0x0000FF);
    TChartSeries *level = view.Model()->AddSeries("Level", 0x00FF00);
    Fill(flow, 20);
    Fill(level, 20, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.ReplotCount() > 0);

    const QRect box = view.LegendCheckBoxRect(1);
    QVERIFY(!box.isEmpty());

    QTest::mouseClick(view.Plot(), Qt::LeftButton, {}, view.Plot()->mapFrom(&view, box.center()));
    QVERIFY(!level->Visible());
    QVERIFY(flow->Visible());
    QTRY_VERIFY(!view.GraphOf(level)->visible());
    // Automatic scaling follows only the curves shown.
    QTRY_VERIFY(view.ZoomWindow().LeftMax < 50);

    QTest::mouseClick(view.Plot(), Qt::LeftButton, {}, view.Plot()->mapFrom(&view, view.LegendCheckBoxRect(1).center()));
    QVERIFY(level->Visible());
    QTRY_VERIFY(view.GraphOf(level)->visible());
    QTRY_VERIFY(view.ZoomWindow().LeftMax > 100);
}

void TestChartView::manyPointsGiveFewReplots()
{
    TChartView view;
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.ReplotCount() > 0);
    const int before = view.ReplotCount();

    TChartSeries *series = view.Model()->AddSeries("Flow", 0xFF);
    // Points arrive one event at a time, as queued points from a worker would.
    constexpr int kPoints = 2000;
    int fed = 0;
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, this, [&] {
        for (int i = 0; i < 20 && fed < kPoints; ++i, ++fed)
            series->AddPoint(kNoon + fed * kSecond, fed % 7);
    });
    feeder.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(fed, kPoints, 20000);
    feeder.stop();
    QTRY_COMPARE(view.GraphOf(series) ? view.GraphOf(series)->dataCount() : -1, kPoints);

    const int replots = view.ReplotCount() - before;
    QVERIFY(replots >= 1);
    QVERIFY2(replots < kPoints / 20, qPrintable(QString::number(replots)));
}

void TestChartView::hiddenChartWaitsUntilShown()
{
    TChartView view;
    view.resize(500, 300);
    TChartSeries *series = view.Model()->AddSeries("Flow", 0xFF);
    Fill(series, 100);
    QTest::qWait(150);
    QCOMPARE(view.ReplotCount(), 0);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.ReplotCount(), 1);
    QCOMPARE(view.GraphOf(series)->dataCount(), 100);
}

void TestChartView::coveredChartWaitsUntilRaised()
{
    QWidget page;
    page.resize(500, 300);
    auto *below = new TChartView(nullptr, &page);
    auto *above = new TChartView(nullptr, &page);
    below->setGeometry(page.rect());
    above->setGeometry(page.rect());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY(above->ReplotCount() > 0);
    QTest::qWait(100);
    const int belowBefore = below->ReplotCount();

    TChartSeries *series = below->Model()->AddSeries("Flow", 0xFF);
    Fill(series, 50);
    QTest::qWait(150);
    QCOMPARE(below->ReplotCount(), belowBefore);

    below->raise();
    QTRY_VERIFY(below->ReplotCount() > belowBefore);
    QCOMPARE(below->GraphOf(series)->dataCount(), 50);
}

void TestChartView::zoomPercent_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("expectedSpan");

    QTest::newRow("zoom in 120") << 120.0 << 100.0 / 1.2;
    QTest::newRow("zoom out 80") << 80.0 << 100.0 / 0.8;
    QTest::newRow("100 keeps") << 100.0 << 100.0;
}

void TestChartView::zoomPercent()
{
    QFETCH(double, percent);
    QFETCH(double, expectedSpan);

    TChartView view;
    view.SetZoomWindow(TZoomWindow{0, 100, kNoon, kNoon + 100 * kSecond});
    view.ZoomPercent(percent);

    const TZoomWindow window = view.ZoomWindow();
    QVERIFY(qAbs(window.LeftMax - window.LeftMin - expectedSpan) < 1e-9);
    QVERIFY(qAbs((window.LeftMin + window.LeftMax) / 2 - 50) < 1e-9);
    QVERIFY(qAbs((window.BottomMax - window.BottomMin) / kSecond - expectedSpan) < 1e-4);
    QVERIFY(qAbs((window.BottomMin + window.BottomMax) / 2 - (kNoon + 50 * kSecond)) < 1e-9);
    QVERIFY(!view.LeftAxisAutomatic());
    QVERIFY(!view.BottomAxisAutomatic());
}

void TestChartView::fitBestScalesToData()
{
    TChartView view;
    view.resize(500, 300);
    Fill(view.Model()->AddSeries("Flow", 0xFF), 11, 10);
    view.SetZoomWindow(TZoomWindow{-5, 5, 1, 2});
    QVERIFY(!view.LeftAxisAutomatic());

    view.FitBest();
    view.ReplotNow();
    QVERIFY(view.LeftAxisAutomatic());
    QVERIFY(view.BottomAxisAutomatic());
    const TZoomWindow window = view.ZoomWindow();
    QCOMPARE(window.LeftMin, 10.0);
    QCOMPARE(window.LeftMax, 20.0);
    QVERIFY(qAbs(window.BottomMin - kNoon) < 1e-9);
    QVERIFY(qAbs(window.BottomMax - (kNoon + 10 * kSecond)) < 1e-9);
}

void TestChartView::zoomWindowRoundTripInDays()
{
    TChartView view;
    const TZoomWindow wanted{-1.25, 3.5, 45000.123456789, 45000.2};
    view.SetZoomWindow(wanted);
    const TZoomWindow got = view.ZoomWindow();
    QCOMPARE(got.LeftMin, wanted.LeftMin);
    QCOMPARE(got.LeftMax, wanted.LeftMax);
    QVERIFY(qAbs(got.BottomMin - wanted.BottomMin) < 1e-9);
    QVERIFY(qAbs(got.BottomMax - wanted.BottomMax) < 1e-9);
}

void TestChartView::bottomAxisShowsTimeOfDay()
{
    TChartView view;
    view.SetBottomAxisDateTimeFormat(TChartView::kDateTimeFormat);
    const auto ticker = view.Plot()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    QVERIFY(ticker);
    // 1 Mar 2023 12:00:00.250 as the ticker sees it.
    const double seconds = (kNoon + 0.25 * kSecond - 25569.0) * 86400.0;
    const QDateTime shown = QCPAxisTickerDateTime::keyToDateTime(seconds).toUTC();
    QCOMPARE(shown.toString(ticker->dateTimeFormat()), QString("12:00:00:250\n01.03.2023"));
    QCOMPARE(ticker->dateTimeSpec(), Qt::UTC);
}

void TestChartView::perspectiveDrawsThePlot()
{
    TChartView view;
    view.resize(500, 300);
    Fill(view.Model()->AddSeries("Flow", 0x00FFFF), 30);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.ReplotCount() > 0);
    const QImage flat = view.grab().toImage();

    view.Set3D(true);
    view.SetView3D(315, 350, 100);
    view.SetPerspective3D(150);
    const int before = view.ReplotCount();
    QTRY_VERIFY(view.ReplotCount() > before);
    const QImage deep = view.grab().toImage();
    QVERIFY(deep != flat);
    QVERIFY(DistinctColours(deep) > 5);
    QVERIFY(ContainsColour(deep, QColor(255, 255, 0)));

    view.Set3D(false);
    QTRY_VERIFY(view.ReplotCount() > before + 1);
    QVERIFY(!view.Is3D());
    QCOMPARE(view.grab().toImage().size(), flat.size());
}

void TestChartView::perspectiveShowsChartWalls_data()
{
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("rotation");
    QTest::newRow("start of the title animation") << 315.0 << 350.0;
    QTest::newRow("chart pack default") << 345.0 << 345.0;
    QTest::newRow("low and turned") << 285.0 << 300.0;
    QTest::newRow("steep, nearly facing") << 350.0 << 355.0;
}

// Turned, the chart is the back wall of a box whose left wall and floor are
// shaded walls, not a grey slab; the curve stays in view.
void TestChartView::perspectiveShowsChartWalls()
{
    QFETCH(double, elevation);
    QFETCH(double, rotation);
    TChartView view;
    view.resize(500, 300);
    Fill(view.Model()->AddSeries("Flow", 0x00FFFF), 30);
    view.SetDepth3D(40);
    view.SetPerspective3D(150);
    view.SetView3D(elevation, rotation, 100);
    view.Set3D(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.ReplotCount() > 0);
    const QImage image = view.grab().toImage();
    QVERIFY(ContainsColour(image, QColor(255, 255, 0)));
    int wallPixels = 0;
    int greyPixels = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > c.red() + 15 && std::abs(c.green() - c.blue()) < 12)
                ++wallPixels; // the sea-green walls of a dark chart
            else if (c.red() > 30 && c.red() == c.green() && c.green() == c.blue() && c.red() < 80)
                ++greyPixels;
        }
    }
    QVERIFY2(wallPixels > 200, qPrintable(QString::number(wallPixels)));
    QVERIFY2(greyPixels < wallPixels / 4, qPrintable(QString::number(greyPixels)));
}

void TestChartView::lightLegendTextHasDarkRim_data()
{
    QTest::addColumn<uint32_t>("colour");
    QTest::addColumn<bool>("rimmed");
    QTest::newRow("yellow") << uint32_t(0x0000FFFF) << true;
    QTest::newRow("cyan") << uint32_t(0x00FFFF00) << true;
    QTest::newRow("white") << uint32_t(0x00FFFFFF) << true;
    QTest::newRow("blue") << uint32_t(0x00FF0000) << false;
}

// The last value in the legend stays readable on its pale face whatever the curve's colour.
void TestChartView::lightLegendTextHasDarkRim()
{
    QFETCH(uint32_t, colour);
    QFETCH(bool, rimmed);
    TChartView view;
    view.resize(600, 400);
    view.SetLegendLastValues(true);
    Fill(view.Model()->AddSeries("Flow", colour), 20, 1000);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.ReplotCount() > 0);
    QCOMPARE(view.LegendText(0), QString("1019"));

    const QRect box = view.LegendCheckBoxRect(0);
    QVERIFY(!box.isEmpty());
    const QFontMetrics metrics(view.Plot()->legend->font());
    const QRect textArea(box.right() + 4, box.top() - 3, metrics.horizontalAdvance("1019") + 6, box.height() + 6);
    const QImage image = view.grab().toImage();
    int dark = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 70)
                ++dark;
    QCOMPARE(dark > 20, rimmed);
}

void TestChartView::chartStyle_data()
{
    QTest::addColumn<uint32_t>("background");
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QColor>("contrast");
    QTest::addColumn<QString>("numberFormat");
    QTest::addColumn<int>("precision");

    QTest::newRow("white background, two decimals") << 0xFFFFFFu << 2 << QColor(Qt::black) << "f" << 2;
    QTest::newRow("navy background, none") << 0x800000u << 0 << QColor(Qt::white) << "f" << 0;
    QTest::newRow("no format chosen") << 0x000000u << -1 << QColor(Qt::white) << "g" << 6;
}

void TestChartView::chartStyle()
{
    QFETCH(uint32_t, background);
    QFETCH(int, formatIndex);
    QFETCH(QColor, contrast);
    QFETCH(QString, numberFormat);
    QFETCH(int, precision);

    TChartView view;
    ApplyChartStyle(view, background, 0x00FF00, 0x0000FF, formatIndex);
    QCustomPlot *plot = view.Plot();
    QCOMPARE(plot->axisRect()->backgroundBrush().color(), ColourFromValue(background));
    QCOMPARE(plot->yAxis->basePen().color(), QColor(255, 0, 0));
    QCOMPARE(plot->xAxis->grid()->pen().color(), QColor(0, 255, 0));
    QCOMPARE(plot->yAxis->tickLabelColor(), contrast);
    QCOMPARE(plot->selectionRect()->pen().color(), contrast);
    QCOMPARE(plot->yAxis->numberFormat(), numberFormat);
    QCOMPARE(plot->yAxis->numberPrecision(), precision);
    const auto ticker = plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
    QCOMPARE(ticker->tickStep(), AxisIncrement(formatIndex));
}

void TestChartView::axisIncrement_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("increment");
    QTest::newRow("0") << 0 << 1.0;
    QTest::newRow("1") << 1 << 0.1;
    QTest::newRow("2") << 2 << 0.01;
    QTest::newRow("3") << 3 << 0.001;
    QTest::newRow("4") << 4 << 0.0001;
    QTest::newRow("5") << 5 << 1.0;
    QTest::newRow("6") << 6 << 1.0;
    QTest::newRow("none") << -1 << 1.0;
}

void TestChartView::axisIncrement()
{
    QFETCH(int, index);
    QFETCH(double, increment);
    QCOMPARE(AxisIncrement(index), increment);
}

void TestChartView::trimmedCurveMatchesModel()
{
    // The plot copies only what changed; after the cap trims the front it must still hold the model's points.
    TChartView view;
    TChartSeries *series = view.Model()->AddSeries("Flow", 0xFF);
    for (int i = 0; i < 95; ++i)
        series->AddPoint(kNoon + i * kSecond, i);
    view.ReplotNow();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i)
            series->AddPoint(kNoon + (95 + round * 40 + i) * kSecond, i);
        series->DeleteOldest(30);
        view.ReplotNow();
        const QCPGraph *graph = view.GraphOf(series);
        QCOMPARE(graph->dataCount(), series->Count());
        QCOMPARE(graph->data()->constBegin()->key, (series->Point(0).X - 25569.0) * 86400.0);
        QCOMPARE((graph->data()->constEnd() - 1)->value, series->Last().Y);
    }
}

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
