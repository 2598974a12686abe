#include "charts/model/ChartModel.h"
#include "charts/plot/ChartStyle.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ColourValue.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <QTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Days since 30 Dec 1899: 1 Mar 2023 12:00.
constexpr double Noon = 44986.5;
constexpr double Second = 1.0 / 86400.0;

void fill(ChartSeries *series, int count, double firstY = 0)
{
    for (int i = 0; i < count; ++i)
        series->addPoint(Noon + i * Second, firstY + i);
}

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

bool containsColour(const QImage &image, QColor colour)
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
    void automaticValueAxisLeavesRoomAroundTheValues_data();
    void automaticValueAxisLeavesRoomAroundTheValues();
    void hugeValuesKeepTheirTicksApart();
    void legendShowsAHugeCountToTheLastDigit();
    void bitCurveIsDrawnAsSteps_data();
    void bitCurveIsDrawnAsSteps();
    void zoomWindowRoundTripInDays();
    void bottomAxisShowsTimeOfDay();
    void perspectiveDrawsThePlot();
    void perspectiveShowsChartWalls_data();
    void perspectiveShowsChartWalls();
    void perspectiveRepaintLeavesNoTrace_data();
    void perspectiveRepaintLeavesNoTrace();
    void perspectiveLeavesWidgetsAboveAlone();
    void perspectiveSurroundIsItsBrush_data();
    void perspectiveSurroundIsItsBrush();
    void perspectiveDrawsAlikeWhereverItIsPainted();
    void lightLegendTextHasDarkRim_data();
    void lightLegendTextHasDarkRim();
    void legendEntryFollowsItsTextAndFont();
    void zoomRectangleShownWhileDragged();
    void dragWithRightOrMiddleButtonPans_data();
    void dragWithRightOrMiddleButtonPans();
    void chartStyle_data();
    void chartStyle();
    void valueLabelsStayNarrow_data();
    void valueLabelsStayNarrow();
    void axisIncrement_data();
    void axisIncrement();
    void trimmedCurveMatchesModel();
    void valueTicksStayFewOnAnyRange_data();
    void valueTicksStayFewOnAnyRange();
    void curveGoingBackInTimeIsDrawnSorted();
};

void TestChartView::legendCheckBoxHidesAndShowsCurve()
{
    ChartView view;
    view.resize(600, 400);
    ChartSeries *flow = view.model()->addSeries("Flow", 0x0000FF);
    ChartSeries *level = view.model()->addSeries("Level", 0x00FF00);
    fill(flow, 20);
    fill(level, 20, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);

    const QRect box = view.legendCheckBoxRect(1);
    QVERIFY(!box.isEmpty());

    QTest::mouseClick(view.plot(), Qt::LeftButton, {}, view.plot()->mapFrom(&view, box.center()));
    QVERIFY(!level->visible());
    QVERIFY(flow->visible());
    QTRY_VERIFY(!view.graphOf(level)->visible());
    // Automatic scaling follows only the curves shown.
    QTRY_VERIFY(view.zoomWindow().leftMax < 50);

    QTest::mouseClick(view.plot(), Qt::LeftButton, {}, view.plot()->mapFrom(&view, view.legendCheckBoxRect(1).center()));
    QVERIFY(level->visible());
    QTRY_VERIFY(view.graphOf(level)->visible());
    QTRY_VERIFY(view.zoomWindow().leftMax > 100);
}

void TestChartView::manyPointsGiveFewReplots()
{
    ChartView view;
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    const int before = view.replotCount();

    ChartSeries *series = view.model()->addSeries("Flow", 0xFF);
    // Points arrive one event at a time, as queued points from a worker would.
    constexpr int Points = 2000;
    int fed = 0;
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, this, [&] {
        for (int i = 0; i < 20 && fed < Points; ++i, ++fed)
            series->addPoint(Noon + fed * Second, fed % 7);
    });
    feeder.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(fed, Points, 20000);
    feeder.stop();
    QTRY_COMPARE(view.graphOf(series) ? view.graphOf(series)->dataCount() : -1, Points);

    const int replots = view.replotCount() - before;
    QVERIFY(replots >= 1);
    QVERIFY2(replots < Points / 20, qPrintable(QString::number(replots)));
}

void TestChartView::hiddenChartWaitsUntilShown()
{
    ChartView view;
    view.resize(500, 300);
    ChartSeries *series = view.model()->addSeries("Flow", 0xFF);
    fill(series, 100);
    QTest::qWait(150);
    QCOMPARE(view.replotCount(), 0);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.replotCount(), 1);
    QCOMPARE(view.graphOf(series)->dataCount(), 100);
}

void TestChartView::coveredChartWaitsUntilRaised()
{
    QWidget page;
    page.resize(500, 300);
    auto *below = new ChartView(nullptr, &page);
    auto *above = new ChartView(nullptr, &page);
    below->setGeometry(page.rect());
    above->setGeometry(page.rect());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY(above->replotCount() > 0);
    QTest::qWait(100);
    const int belowBefore = below->replotCount();

    ChartSeries *series = below->model()->addSeries("Flow", 0xFF);
    fill(series, 50);
    QTest::qWait(150);
    QCOMPARE(below->replotCount(), belowBefore);

    below->raise();
    QTRY_VERIFY(below->replotCount() > belowBefore);
    QCOMPARE(below->graphOf(series)->dataCount(), 50);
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

    ChartView view;
    view.setZoomWindow(ZoomWindow{0, 100, Noon, Noon + 100 * Second});
    view.zoomPercent(percent);

    const ZoomWindow window = view.zoomWindow();
    QVERIFY(qAbs(window.leftMax - window.leftMin - expectedSpan) < 1e-9);
    QVERIFY(qAbs((window.leftMin + window.leftMax) / 2 - 50) < 1e-9);
    QVERIFY(qAbs((window.bottomMax - window.bottomMin) / Second - expectedSpan) < 1e-4);
    QVERIFY(qAbs((window.bottomMin + window.bottomMax) / 2 - (Noon + 50 * Second)) < 1e-9);
    QVERIFY(!view.leftAxisAutomatic());
    QVERIFY(!view.bottomAxisAutomatic());
}

void TestChartView::fitBestScalesToData()
{
    ChartView view;
    view.resize(500, 300);
    fill(view.model()->addSeries("Flow", 0xFF), 11, 10);
    view.setZoomWindow(ZoomWindow{-5, 5, 1, 2});
    QVERIFY(!view.leftAxisAutomatic());

    view.fitBest();
    view.replotNow();
    QVERIFY(view.leftAxisAutomatic());
    QVERIFY(view.bottomAxisAutomatic());
    const ZoomWindow window = view.zoomWindow();
    // The values 10 to 20, with a twentieth of their span above and below.
    QCOMPARE(window.leftMin, 9.5);
    QCOMPARE(window.leftMax, 20.5);
    QVERIFY(qAbs(window.bottomMin - Noon) < 1e-9);
    QVERIFY(qAbs(window.bottomMax - (Noon + 10 * Second)) < 1e-9);
}

void TestChartView::automaticValueAxisLeavesRoomAroundTheValues_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("flat line") << QList<double>{5, 5, 5, 5};
    QTest::newRow("ramp") << QList<double>{0, 2, 4, 6, 8, 10};
    QTest::newRow("below zero") << QList<double>{-10, -6, -2};
    QTest::newRow("a coil") << QList<double>{0, 1, 0, 1};
}

// Neither the highest nor the lowest value lies on the frame, and the highest
// value's tick keeps its label.
void TestChartView::automaticValueAxisLeavesRoomAroundTheValues()
{
    QFETCH(QList<double>, values);
    ChartView view;
    view.resize(500, 300);
    ChartSeries *series = view.model()->addSeries("Flow", 0x00FFFF);
    for (int i = 0; i < values.size(); ++i)
        series->addPoint(Noon + i * Second, values[i]);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);

    const double lowest = *std::min_element(values.begin(), values.end());
    const double highest = *std::max_element(values.begin(), values.end());
    QCPAxis *axis = view.plot()->yAxis;
    const QRect frame = view.plot()->axisRect()->rect();
    QVERIFY2(axis->coordToPixel(highest) > frame.top() + 4, qPrintable(QString::number(axis->range().upper)));
    QVERIFY2(axis->coordToPixel(lowest) < frame.bottom() - 4, qPrintable(QString::number(axis->range().lower)));
    if (lowest == highest)
        QVERIFY(std::abs(axis->coordToPixel(highest) - frame.center().y()) < 3);
    const QVector<double> ticks = axis->tickVector();
    QVERIFY(std::any_of(ticks.begin(), ticks.end(), [&](double tick) { return std::abs(tick - highest) < 1e-9; }));
}

// A 64-bit counter past 10^15 that moves by a few counts: every tick of the
// value axis has a label of its own.
void TestChartView::hugeValuesKeepTheirTicksApart()
{
    ChartView view;
    view.resize(500, 300);
    ChartSeries *series = view.model()->addSeries("Energy", 0x00FFFF);
    for (int i = 0; i < 20; ++i)
        series->addPoint(Noon + i * Second, 9007199254740985.0 + i);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    const QVector<QString> labels = view.plot()->yAxis->tickVectorLabels();
    QVERIFY(labels.size() >= 3);
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
}

void TestChartView::bitCurveIsDrawnAsSteps_data()
{
    QTest::addColumn<bool>("steps");
    QTest::newRow("steps") << true;
    QTest::newRow("ramps") << false;
}

// 0, 1, 0, 1 a second apart: as steps the curve holds 1 for the whole second
// after it became 1; as ramps it is half way down half a second later.
void TestChartView::bitCurveIsDrawnAsSteps()
{
    QFETCH(bool, steps);
    ChartView view;
    view.resize(500, 300);
    ChartSeries *coil = view.model()->addSeries("Valve", 0x00FFFF); // yellow
    coil->setDrawnAsSteps(steps);
    for (int i = 0; i < 4; ++i)
        coil->addPoint(Noon + i * Second, i % 2);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    QCOMPARE(view.graphOf(coil)->lineStyle(), steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);

    const QImage image = view.grab().toImage();
    const QPoint origin = view.plot()->mapTo(&view, QPoint(0, 0));
    const int x = origin.x() + int(view.plot()->xAxis->coordToPixel(Noon + 1.5 * Second));
    const int high = origin.y() + int(view.plot()->yAxis->coordToPixel(1));
    const auto yellowNear = [&](int y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x, y + dy) == QColor(Qt::yellow))
                return true;
        return false;
    };
    QCOMPARE(yellowNear(high), steps);
    const int middle = origin.y() + int(view.plot()->yAxis->coordToPixel(0.5));
    QCOMPARE(yellowNear(middle), !steps);
}

void TestChartView::zoomWindowRoundTripInDays()
{
    ChartView view;
    const ZoomWindow wanted{-1.25, 3.5, 45000.123456789, 45000.2};
    view.setZoomWindow(wanted);
    const ZoomWindow got = view.zoomWindow();
    QCOMPARE(got.leftMin, wanted.leftMin);
    QCOMPARE(got.leftMax, wanted.leftMax);
    QVERIFY(qAbs(got.bottomMin - wanted.bottomMin) < 1e-9);
    QVERIFY(qAbs(got.bottomMax - wanted.bottomMax) < 1e-9);
}

void TestChartView::bottomAxisShowsTimeOfDay()
{
    ChartView view;
    view.setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
    const auto ticker = view.plot()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    QVERIFY(ticker);
    QCOMPARE(ticker->dateTimeSpec(), Qt::UTC);
    // The axis counts in days, as the curves store X: one second around noon of 1 Mar 2023.
    QVector<double> ticks;
    QVector<double> subTicks;
    QVector<QString> labels;
    ticker->generate(QCPRange(Noon, Noon + Second), QLocale::c(), 'g', 6, ticks, &subTicks, &labels);
    QVERIFY(ticks.size() >= 2);
    QVERIFY(labels.contains(QString("12:00:00:000\n01.03.2023")));
    for (const QVector<double> *positions : {&ticks, &subTicks})
        for (double tick : *positions)
            QVERIFY2(tick > Noon - Second && tick < Noon + 2 * Second, qPrintable(QString::number(tick, 'g', 17)));
}

void TestChartView::perspectiveDrawsThePlot()
{
    ChartView view;
    view.resize(500, 300);
    fill(view.model()->addSeries("Flow", 0x00FFFF), 30);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    const QImage flat = view.grab().toImage();

    view.set3D(true);
    view.setView3D(315, 350, 100);
    view.setPerspective3D(150);
    const int before = view.replotCount();
    QTRY_VERIFY(view.replotCount() > before);
    const QImage deep = view.grab().toImage();
    QVERIFY(deep != flat);
    QVERIFY(distinctColours(deep) > 5);
    QVERIFY(containsColour(deep, QColor(255, 255, 0)));

    view.set3D(false);
    QTRY_VERIFY(view.replotCount() > before + 1);
    QVERIFY(!view.is3D());
    QCOMPARE(view.grab().toImage().size(), flat.size());
}

void TestChartView::perspectiveShowsChartWalls_data()
{
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("rotation");
    QTest::newRow("start of the title animation") << 315.0 << 350.0;
    QTest::newRow("both at 345") << 345.0 << 345.0;
    QTest::newRow("low and turned") << 285.0 << 300.0;
    QTest::newRow("steep, nearly facing") << 350.0 << 355.0;
}

// Turned, the chart is the back wall of a box whose left wall and floor are
// shaded walls, not a grey slab; the curve stays in view.
void TestChartView::perspectiveShowsChartWalls()
{
    QFETCH(double, elevation);
    QFETCH(double, rotation);
    ChartView view;
    view.resize(500, 300);
    fill(view.model()->addSeries("Flow", 0x00FFFF), 30);
    view.setDepth3D(40);
    view.setPerspective3D(150);
    view.setView3D(elevation, rotation, 100);
    view.set3D(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    const QImage image = view.grab().toImage();
    QVERIFY(containsColour(image, QColor(255, 255, 0)));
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

// A count past 2^53 shows in the legend as the channel wrote it, not as its
// double, which rounds it to an even number.
void TestChartView::legendShowsAHugeCountToTheLastDigit()
{
    ChartView view;
    view.resize(600, 400);
    view.setLegendLastValues(true);
    ChartSeries *series = view.model()->addSeries("Energy", 0x00FF00FF);
    series->addSample(Sample{Noon, 9007199254740992.0, QStringLiteral("9007199254740991")});
    series->addSample(Sample{Noon + Second, 9007199254740992.0, QStringLiteral("9007199254740993")});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    QCOMPARE(view.legendText(0), QStringLiteral("Energy 9007199254740993"));
}

// The last value in the legend stays readable on its pale face whatever the curve's colour.
void TestChartView::lightLegendTextHasDarkRim()
{
    QFETCH(uint32_t, colour);
    QFETCH(bool, rimmed);
    ChartView view;
    view.resize(600, 400);
    view.setLegendLastValues(true);
    fill(view.model()->addSeries("Flow", colour), 20, 1000);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    QCOMPARE(view.legendText(0), QString("Flow 1019"));

    const QRect box = view.legendCheckBoxRect(0);
    QVERIFY(!box.isEmpty());
    const QFontMetrics metrics(view.plot()->legend->font());
    const QRect textArea(box.right() + 4, box.top() - 3, metrics.horizontalAdvance("Flow 1019") + 6, box.height() + 6);
    const QImage image = view.grab().toImage();
    int dark = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 70)
                ++dark;
    QCOMPARE(dark > 20, rimmed);
}

// The entry is as wide as its text, also after the title or the legend's font changed.
void TestChartView::legendEntryFollowsItsTextAndFont()
{
    ChartView view;
    view.resize(600, 400);
    ChartSeries *series = view.model()->addSeries("Flow", 0x000000FF);
    fill(series, 20);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    QCPLegend *legend = view.plot()->legend;
    const auto entryRect = [&] { return legend->item(0)->outerRect(); };
    const auto textWidth = [&](const QString &text) { return QFontMetrics(legend->font()).horizontalAdvance(text); };
    const QRect first = entryRect();

    series->setTitle(QStringLiteral("Flow in the return line"));
    view.replotNow();
    QCOMPARE(entryRect().width() - first.width(), textWidth("Flow in the return line") - textWidth("Flow"));

    QFont bigger = legend->font();
    bigger.setPixelSize(bigger.pixelSize() * 2);
    legend->setFont(bigger);
    view.replotNow();
    QVERIFY(entryRect().height() > first.height() * 3 / 2);
    QVERIFY(entryRect().width() > first.width() + textWidth("Flow in the return line") / 2);
}

// The rectangle follows the mouse over the live chart and goes with the release,
// which zooms into it.
void TestChartView::zoomRectangleShownWhileDragged()
{
    ChartView view;
    view.resize(600, 400);
    view.setLabelColour(QColor(255, 0, 255));
    fill(view.model()->addSeries("Flow", 0x0000FF), 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    QCustomPlot *plot = view.plot();
    const QRect area = plot->axisRect()->rect();
    const QPoint from = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
    const QPoint to = area.topLeft() + QPoint(area.width() / 2, area.height() / 2);
    const auto rectangleEdgeShown = [&] {
        const QImage image = plot->grab().toImage();
        int magenta = 0;
        for (int x = from.x() + 5; x < to.x() - 5; ++x)
            magenta += image.pixelColor(x, from.y()) == QColor(255, 0, 255);
        return magenta > (to.x() - from.x()) / 4;
    };
    QVERIFY(!rectangleEdgeShown());

    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(plot, (from + to) / 2);
    QTest::mouseMove(plot, to);
    QTRY_VERIFY(rectangleEdgeShown());
    // Points keep coming while the operator drags.
    view.model()->series(0)->addPoint(Noon + 60 * Second, 30);
    view.replotNow();
    QVERIFY(rectangleEdgeShown());

    const ZoomWindow before = view.zoomWindow();
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    QTRY_VERIFY(!rectangleEdgeShown());
    QVERIFY(view.zoomWindow().bottomMax - view.zoomWindow().bottomMin < (before.bottomMax - before.bottomMin) / 2);
}

void TestChartView::dragWithRightOrMiddleButtonPans_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right button") << Qt::RightButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

// The point under the pointer at the press follows it: dragging left and up shows
// later times and lower values; the window keeps its size and draws no rectangle.
void TestChartView::dragWithRightOrMiddleButtonPans()
{
    QFETCH(Qt::MouseButton, button);
    ChartView view;
    view.resize(600, 400);
    view.setLabelColour(QColor(255, 0, 255));
    fill(view.model()->addSeries("Flow", 0x0000FF), 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    view.setZoomWindow(ZoomWindow{0, 100, Noon, Noon + 60 * Second});
    view.replotNow();
    QCustomPlot *plot = view.plot();
    const QRect area = plot->axisRect()->rect();
    const QPoint from = area.center();
    const QPoint to = from - QPoint(area.width() / 4, area.height() / 5);

    QTest::mousePress(plot, button, {}, from);
    QTest::mouseMove(plot, (from + to) / 2);
    QTest::mouseMove(plot, to);
    const QImage dragged = plot->grab().toImage();
    QTest::mouseRelease(plot, button, {}, to);

    const ZoomWindow moved = view.zoomWindow();
    const double secondsPerPixel = 60.0 / area.width();
    const double valuePerPixel = 100.0 / area.height();
    QVERIFY2(qAbs((moved.bottomMin - Noon) / Second - (from.x() - to.x()) * secondsPerPixel) < 1e-6,
             qPrintable(QString::number((moved.bottomMin - Noon) / Second)));
    QVERIFY(qAbs((moved.bottomMax - moved.bottomMin) / Second - 60) < 1e-6);
    QVERIFY2(qAbs(moved.leftMin + (from.y() - to.y()) * valuePerPixel) < 1e-6, qPrintable(QString::number(moved.leftMin)));
    QVERIFY(qAbs(moved.leftMax - moved.leftMin - 100) < 1e-9);
    int magenta = 0; // no zoom rectangle was drawn along the drag
    for (int x = to.x() + 5; x < from.x() - 5; ++x)
        magenta += dragged.pixelColor(x, to.y()) == QColor(255, 0, 255);
    QVERIFY(magenta < (from.x() - to.x()) / 4);

    // The window stays where it was taken, as new points arrive.
    view.model()->series(0)->addPoint(Noon + 120 * Second, 500);
    view.replotNow();
    QCOMPARE(view.zoomWindow().bottomMin, moved.bottomMin);
    QCOMPARE(view.zoomWindow().leftMax, moved.leftMax);

    // A move after the release pans no more.
    QTest::mouseMove(plot, from);
    QCOMPARE(view.zoomWindow().bottomMin, moved.bottomMin);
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

    ChartView view;
    applyChartStyle(view, background, 0x00FF00, 0x0000FF, formatIndex);
    QCustomPlot *plot = view.plot();
    QCOMPARE(plot->axisRect()->backgroundBrush().color(), colourFromValue(background));
    QCOMPARE(plot->yAxis->basePen().color(), QColor(255, 0, 0));
    QCOMPARE(plot->xAxis->grid()->pen().color(), QColor(0, 255, 0));
    QCOMPARE(plot->yAxis->tickLabelColor(), contrast);
    QCOMPARE(plot->selectionRect()->pen().color(), contrast);
    QCOMPARE(plot->yAxis->numberFormat(), numberFormat);
    QCOMPARE(plot->yAxis->numberPrecision(), precision);
    const auto ticker = plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
    QCOMPARE(ticker->tickStep(), ::axisIncrement(formatIndex));
}

void TestChartView::valueLabelsStayNarrow_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("scientific");
    QTest::newRow("plain") << 42.0 << 2 << false;
    QTest::newRow("float's largest") << 3.4e38 << 2 << true;
    QTest::newRow("googol") << 1e100 << 0 << true;
    QTest::newRow("negative googol") << -1e100 << 1 << true;
    QTest::newRow("googol in digit groups") << 1e100 << ChartView::GroupedWholeNumbers << true;
}

void TestChartView::valueLabelsStayNarrow()
{
    // Fixed decimals would write every digit of a huge value and push the plot off the picture.
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, scientific);
    ChartView view;
    view.resize(600, 400);
    view.setLeftAxisDecimals(decimals);
    ChartSeries *series = view.model()->addSeries("Flow", 0xFF);
    series->addPoint(Noon, value);
    series->addPoint(Noon + Second, value / 2);
    view.replotNow();
    const QStringList labels(view.plot()->yAxis->tickVectorLabels());
    QVERIFY(!labels.isEmpty());
    for (const QString &label : labels) {
        QVERIFY2(label.size() <= 12, qPrintable(label));
        QCOMPARE(label.contains(QLatin1Char('e')), scientific);
    }
    if (!scientific)
        QVERIFY2(labels.first().endsWith(QStringLiteral(".00")), qPrintable(labels.join(QLatin1Char(' '))));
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
    QCOMPARE(::axisIncrement(index), increment);
}

void TestChartView::trimmedCurveMatchesModel()
{
    // The plot draws the curve's own points: after the front is trimmed it holds just the model's points.
    ChartView view;
    ChartSeries *series = view.model()->addSeries("Flow", 0xFF);
    for (int i = 0; i < 95; ++i)
        series->addPoint(Noon + i * Second, i);
    view.replotNow();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i)
            series->addPoint(Noon + (95 + round * 40 + i) * Second, i);
        series->deleteOldest(30);
        view.replotNow();
        const QCPGraph *graph = view.graphOf(series);
        QCOMPARE(graph->dataCount(), series->count());
        QCOMPARE(graph->data()->constBegin()->key, series->point(0).x);
        QCOMPARE((graph->data()->constEnd() - 1)->value, series->last().y);
    }
}

void TestChartView::valueTicksStayFewOnAnyRange_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("increment");
    QTest::newRow("a hundred") << 100.0 << 0.01;
    // 2^63 increments and more: the step once overflowed into a request for 2^31 ticks.
    QTest::newRow("a float channel's 2.3e26 with two decimals") << 2.3e26 << 0.01;
    QTest::newRow("1e19 in whole numbers") << 1e19 << 1.0;
    QTest::newRow("the largest float") << 3.4e38 << 0.0001;
    QTest::newRow("1e200") << 1e200 << 0.0001;
}

void TestChartView::valueTicksStayFewOnAnyRange()
{
    QFETCH(double, largest);
    QFETCH(double, increment);
    ChartView view;
    view.resize(400, 300);
    view.setLeftAxisIncrement(increment);
    ChartSeries *series = view.model()->addSeries("Flow", 0xFF);
    series->addPoint(Noon, -1.5);
    series->addPoint(Noon + Second, largest);
    view.replotNow();
    const QCPAxis &axis = *view.plot()->yAxis;
    QVERIFY(axis.range().upper >= largest);
    const QList<double> ticks = axis.tickVector();
    QVERIFY2(ticks.size() >= 2 && ticks.size() <= 20, qPrintable(QString::number(ticks.size())));
    const double step = ticks[1] - ticks[0];
    QVERIFY(step >= increment);
    // Still a whole multiple of the increment.
    QVERIFY2(qAbs(step / increment - std::round(step / increment)) < 1e-6 * (step / increment), qPrintable(QString::number(step)));
}

void TestChartView::perspectiveRepaintLeavesNoTrace_data()
{
    QTest::addColumn<QList<double>>("before"); // elevation, rotation, zoom
    QTest::addColumn<QList<double>>("after");
    QTest::newRow("shrinking") << QList<double>{315, 350, 100} << QList<double>{315, 350, 35};
    QTest::newRow("turning") << QList<double>{315, 350, 100} << QList<double>{290, 255, 100};
    QTest::newRow("growing past the edges") << QList<double>{345, 345, 30} << QList<double>{300, 330, 190};
}

// A new view repaints only where the box was and is now: what is on screen
// afterwards is exactly a fresh drawing of the whole chart, no trace of the old box.
void TestChartView::perspectiveRepaintLeavesNoTrace()
{
    QFETCH(QList<double>, before);
    QFETCH(QList<double>, after);
    ChartView view;
    view.resize(400, 300);
    fill(view.model()->addSeries("Flow", 0x00FFFF), 30);
    view.setDepth3D(40);
    view.setPerspective3D(150);
    view.setView3D(before[0], before[1], before[2]);
    view.set3D(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    QTest::qWait(50);

    view.setView3D(after[0], after[1], after[2]);
    QTest::qWait(50);
    const QImage onScreen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen.size(), fresh.size());
    int different = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            different += onScreen.pixel(x, y) != fresh.pixel(x, y);
    QCOMPARE(different, 0);
}

// The 3D view paints straight into the window's pixels: a widget lying over it
// keeps every one of its own, however the box turns underneath.
void TestChartView::perspectiveLeavesWidgetsAboveAlone()
{
    QWidget window;
    window.resize(400, 300);
    auto *view = new ChartView(nullptr, &window);
    view->setGeometry(window.rect());
    fill(view->model()->addSeries("Flow", 0x00FFFF), 30);
    view->setDepth3D(40);
    view->setPerspective3D(150);
    view->set3D(true);
    auto *above = new QWidget(&window);
    above->setAutoFillBackground(true);
    QPalette palette = above->palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    above->setPalette(palette);
    const QRect covered(150, 100, 100, 80);
    above->setGeometry(covered);
    above->raise();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(view->replotCount() > 0);

    const QImage before = window.screen()->grabWindow(window.winId()).toImage();
    for (const QList<double> &turn : {QList<double>{315, 350, 100}, QList<double>{290, 255, 160},
                                      QList<double>{345, 300, 40}, QList<double>{300, 330, 190}}) {
        view->setView3D(turn[0], turn[1], turn[2]);
        QTest::qWait(40);
        const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
        int spoilt = 0;
        for (int y = covered.top(); y <= covered.bottom(); ++y)
            for (int x = covered.left(); x <= covered.right(); ++x)
                spoilt += onScreen.pixelColor(x, y) != QColor(Qt::magenta);
        QCOMPARE(spoilt, 0);
    }
    // The view did draw around it.
    QVERIFY(window.screen()->grabWindow(window.winId()).toImage() != before);
}

void TestChartView::perspectiveSurroundIsItsBrush_data()
{
    QTest::addColumn<bool>("downwards");
    QTest::newRow("top to bottom") << true; // every row one colour
    QTest::newRow("left to right") << false;
}

// Around the box the view shows its surround brush exactly, also after the box
// moved: a shade that only changes downwards as well as one that changes along the rows.
void TestChartView::perspectiveSurroundIsItsBrush()
{
    QFETCH(bool, downwards);
    ChartView view;
    view.resize(400, 300);
    fill(view.model()->addSeries("Flow", 0x00FFFF), 30);
    QLinearGradient shade(0, 0, downwards ? 0 : 400, downwards ? 300 : 0);
    shade.setColorAt(0, Qt::black);
    shade.setColorAt(1, QColor(0, 0, 160));
    view.setSurround3D(shade);
    view.setDepth3D(40);
    view.setPerspective3D(150);
    view.setView3D(315, 350, 60);
    view.set3D(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);
    view.setView3D(300, 330, 40);
    QTest::qWait(50);

    QImage expected(view.size(), QImage::Format_RGB32);
    QPainter painter(&expected);
    painter.fillRect(expected.rect(), shade);
    painter.end();
    const QImage onScreen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // A margin all round, outside the box at this zoom.
    int different = 0, compared = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (x < 40 || x >= 360 || y < 30 || y >= 270) {
                different += onScreen.pixel(x, y) != expected.pixel(x, y);
                ++compared;
            }
    QVERIFY(compared > 30000);
    QCOMPARE(different, 0);
}

// Painted where it cannot paint into plain pixels (a recorded picture, as for
// a vector file or a printer), the 3D view comes out as it does on screen.
void TestChartView::perspectiveDrawsAlikeWhereverItIsPainted()
{
    ChartView view;
    view.resize(400, 300);
    fill(view.model()->addSeries("Flow", 0x00FFFF), 30);
    view.setDepth3D(40);
    view.setPerspective3D(150);
    view.setView3D(300, 330, 90);
    view.set3D(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.replotCount() > 0);

    const QImage grabbed = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPicture recording;
    view.render(&recording);
    QImage replayed(grabbed.size(), QImage::Format_RGB32);
    replayed.fill(Qt::black);
    QPainter painter(&replayed);
    painter.drawPicture(0, 0, recording);
    painter.end();
    int different = 0;
    for (int y = 0; y < grabbed.height(); ++y)
        for (int x = 0; x < grabbed.width(); ++x)
            different += grabbed.pixel(x, y) != replayed.pixel(x, y);
    QCOMPARE(different, 0);
}

void TestChartView::curveGoingBackInTimeIsDrawnSorted()
{
    ChartView view;
    ChartSeries *series = view.model()->addSeries("Flow", 0xFF);
    fill(series, 10);
    view.replotNow();
    QCOMPARE(view.graphOf(series)->data(), series->drawingPoints());

    // A clock set back, and an X that is no number: the plot draws the others in key order.
    series->addPoint(Noon - Second, 99);
    series->addPoint(std::numeric_limits<double>::quiet_NaN(), 5);
    view.replotNow();
    QSharedPointer<QCPGraphDataContainer> drawn = view.graphOf(series)->data();
    QVERIFY(drawn != series->drawingPoints());
    QCOMPARE(drawn->size(), 11);
    QCOMPARE(drawn->constBegin()->key, Noon - Second);
    QCOMPARE(drawn->constBegin()->value, 99.0);
    QVERIFY(std::is_sorted(drawn->constBegin(), drawn->constEnd(),
                           [](const QCPGraphData &a, const QCPGraphData &b) { return a.key < b.key; }));
    QCOMPARE(series->point(10).y, 99.0); // the curve itself keeps the order the points came in

    series->addPoint(Noon + 20 * Second, 20);
    view.replotNow();
    QCOMPARE(view.graphOf(series)->dataCount(), 12);

    // Once the points out of place are gone, the plot draws the curve's own points again.
    series->deleteOldest(12);
    series->addPoint(Noon + 21 * Second, 21);
    view.replotNow();
    QCOMPARE(view.graphOf(series)->data(), series->drawingPoints());
    QCOMPARE(view.graphOf(series)->dataCount(), 2);
}

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
