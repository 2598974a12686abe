/*
 * Compares long curves drawn by SummaryGraph with the same points drawn one by one. Generated
 * points go into two Plot windows, one with a plain QCPGraph that has its sampling switched off,
 * one with a SummaryGraph, and both pictures are reduced to an Envelope of inked rows before they
 * are compared. Other tests read the sampled line through SampledGraph, check value ranges against
 * the data container's own, or drive a whole ChartView and read its value axis. What is read
 * depends on the last replot, so ranges are set and the plot redrawn before a picture, line or
 * axis is looked at.
 */
#include "charts/model/ChartModel.h"
#include "charts/model/CurvePoints.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/SummaryGraph.h"

#include <QImage>
#include <QTest>
#include <qcustomplot.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// QCustomPlot breaks a line at a point whose value is NaN, so this marks a gap while the point
// keeps its key.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
// Pixels are matched against this exact colour on a black ground, which works only while
// antialiasing is off and no blended shades appear.
const QColor Ink(Qt::yellow);

// The protected sampling of a graph, to look at what it hands to the painter.
class SampledGraph : public SummaryGraph {
public:
    using SummaryGraph::SummaryGraph;
    // The result follows the key axis range in force at the call, so a test sets the range first.
    // The bounds take in one point beyond either side of the view, for the line to run on to the
    // border.
    QVector<QCPGraphData> sampledLine() const
    {
        QVector<QCPGraphData> line;
        QCPGraphDataContainer::const_iterator begin, end;
        getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
        getOptimizedLineData(&line, begin, end);
        return line;
    }
};

// Travels through the test table as an int and is cast back when fetched, so the type needs no
// registration with Qt's meta types.
enum class Shape { Wander, Coil, Outages };

// Points a second apart: a wandering value, a coil's 0 and 1 in runs of random
// length, or a wandering value that stops (a gap) and starts again much later.
QSharedPointer<QCPGraphDataContainer> points(Shape shape, int count)
{
    // A fixed seed makes calls with the same shape and count return the same points, so a failing
    // row can be repeated.
    std::mt19937 random(11);
    std::normal_distribution<double> step(0, 1);
    auto data = QSharedPointer<QCPGraphDataContainer>::create();
    QVector<QCPGraphData> points;
    points.reserve(count);
    double key = 0, value = 0;
    for (int i = 0; i < count; ++i) {
        key += 1;
        if (shape == Shape::Coil) {
            // Flips about once in 40 points, which mixes long runs with quick changes inside one
            // pixel column.
            if (random() % 40 == 0)
                value = 1 - value;
        } else {
            value += step(random);
        }
        // The gap comes on top of `count`. The first one is at index 25000 with key 25001, and the
        // next point follows at key 45001; 400000 points get 8 gaps and end at key 560000.
        if (shape == Shape::Outages && i % 50000 == 25000) {
            points.append(QCPGraphData(key, NoValue));
            key += 20000;
        }
        points.append(QCPGraphData(key, value));
    }
    // `true` promises keys in ascending order and skips sorting, which holds because `key` only
    // grows in the loop.
    data->set(points, true);
    return data;
}

// One window with one graph, drawn either way. Size, colours, hints and axes are set alike for
// both, so a difference between two pictures comes from the graph. The widget owns the graph;
// `graph` only points to it.
struct Plot {
    QCustomPlot widget;
    QCPGraph *graph = nullptr;

    Plot(const QSharedPointer<QCPGraphDataContainer> &data, bool summary, bool steps, bool markers)
    {
        widget.resize(640, 360);
        widget.setBackground(Qt::black);
        widget.axisRect()->setBackground(Qt::black);
        // Without this, line edges would get shades between yellow and black, which envelopeOf()
        // does not count as ink.
        widget.setNotAntialiasedElements(QCP::aeAll);
        widget.setPlottingHints(QCP::phFastPolylines);
        for (QCPAxis *axis : {widget.xAxis, widget.yAxis}) {
            axis->grid()->setVisible(false);
            axis->setTickLabels(false);
        }
        if (summary) {
            // Constructing it on the two axes registers it with the plot, which deletes it later.
            auto *summaryGraph = new SummaryGraph(widget.xAxis, widget.yAxis);
            summaryGraph->drawPoints(data, 0, 0);
            graph = summaryGraph;
        } else {
            graph = widget.addGraph();
            graph->setData(data);
            graph->setAdaptiveSampling(false); // every point drawn
        }
        graph->setPen(QPen(Ink, 1));
        graph->setLineStyle(steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        if (markers)
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 3));
        widget.show();
    }

    // The replot is immediate because a queued one would leave the former ranges in the grabbed
    // image. Converting to one fixed format lets pictures be compared directly with QCOMPARE.
    QImage picture(double keyFrom, double keyTo, const QCPRange &values)
    {
        widget.xAxis->setRange(keyFrom, keyTo);
        widget.yAxis->setRange(values);
        widget.replot(QCustomPlot::rpImmediateRefresh);
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The highest and lowest inked row of every column inside `area` (-1 where none).
struct Envelope {
    std::vector<int> top, bottom;
};

Envelope envelopeOf(const QImage &image, const QRect &area)
{
    // Entry 0 belongs to the area's left column. Rows grow downwards, so the first ink met is the
    // top and the last one the bottom; a single inked pixel gives the same row for both.
    Envelope envelope;
    for (int x = area.left(); x <= area.right(); ++x) {
        int top = -1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixelColor(x, y) != Ink)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
        }
        envelope.top.push_back(top);
        envelope.bottom.push_back(bottom);
    }
    return envelope;
}

// Columns whose highest or lowest inked pixel differ by more than `tolerance` rows.
int mismatchedColumns(const Envelope &a, const Envelope &b, int tolerance)
{
    // Both envelopes must come from areas of equal width, since `b` is read with the indices of
    // `a`. Ink in only one of them counts at any tolerance: compared by number alone, ink at row 0
    // would be just 1 away from the -1 of an empty column.
    int mismatched = 0;
    for (size_t x = 0; x < a.top.size(); ++x) {
        const bool inkA = a.top[x] >= 0, inkB = b.top[x] >= 0;
        if (inkA != inkB || std::abs(a.top[x] - b.top[x]) > tolerance ||
            std::abs(a.bottom[x] - b.bottom[x]) > tolerance)
            ++mismatched;
    }
    return mismatched;
}

int inkedColumns(const Envelope &envelope)
{
    // Looking at `top` is enough, because envelopeOf() sets top and bottom together.
    return int(std::count_if(envelope.top.begin(), envelope.top.end(), [](int top) { return top >= 0; }));
}

} // namespace

class TestSummaryGraph : public QObject {
    Q_OBJECT
private slots:
    void pictureIsThatOfEveryPoint_data();
    void pictureIsThatOfEveryPoint();
    void gapInADenseColumnBreaksTheLine();
    void fewPointsAreDrawnAsTheyAre();
    void valueRangeIsThatOfThePoints();
    void chartViewFollowsAppendedAndDroppedPoints();
    void summaryMadeWhereReadIsTakenOnlyForItsPoints_data();
    void summaryMadeWhereReadIsTakenOnlyForItsPoints();
    void curveSummedUpWhereReadLooksTheSame();
};

void TestSummaryGraph::pictureIsThatOfEveryPoint_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("steps");
    QTest::addColumn<double>("share"); // of the keys shown, from the middle
    // Rows by which a column's top or bottom may be off; 0 also asks for pictures equal in every
    // pixel.
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("markers");
    const auto row = [](const char *name, Shape shape, bool steps, double share, int tolerance,
                        bool markers = false) {
        QTest::newRow(name) << int(shape) << steps << share << tolerance << markers;
    };
    row("wandering, full view", Shape::Wander, false, 1, 1);
    row("wandering, a tenth", Shape::Wander, false, 0.1, 1);
    row("wandering, a hundredth", Shape::Wander, false, 0.01, 1);
    row("wandering, a thousandth", Shape::Wander, false, 0.001, 1);
    // 0.0002 of 400000 keys is about 80 points over several hundred columns, so there is nothing
    // to condense and the pictures have to be identical.
    row("wandering, single points", Shape::Wander, false, 0.0002, 0);
    row("coil as steps, full view", Shape::Coil, true, 1, 1);
    row("coil as steps, a hundredth", Shape::Coil, true, 0.01, 1);
    row("coil as steps, single points", Shape::Coil, true, 0.0002, 0);
    row("outages, full view", Shape::Outages, false, 1, 1);
    row("outages, a tenth", Shape::Outages, false, 0.1, 1);
    row("outages as steps, full view", Shape::Outages, true, 1, 1);
    row("markers, full view", Shape::Wander, false, 1, 1, true);
    row("markers, a hundredth", Shape::Wander, false, 0.01, 1, true);
    row("markers, single points", Shape::Wander, false, 0.0002, 0, true);
}

void TestSummaryGraph::pictureIsThatOfEveryPoint()
{
    QFETCH(int, shape);
    QFETCH(bool, steps);
    QFETCH(double, share);
    QFETCH(int, tolerance);
    QFETCH(bool, markers);
    const auto data = points(Shape(shape), 400000);
    bool found = false;
    const QCPRange keys = data->keyRange(found);
    QCPRange values = data->valueRange(found);
    // Widened by 1 on both sides to keep the extremes off the border, where the compared area is
    // cut; a coil's 0 to 1 becomes -1 to 2.
    values.expand(QCPRange(values.lower - 1, values.upper + 1));
    // With keys 1 to 400000 and a share of 0.01 this shows 200000.5 plus and minus about 2000.
    const double from = keys.center() - keys.size() * share / 2;
    const double to = keys.center() + keys.size() * share / 2;

    Plot plain(data, false, steps, markers);
    Plot summary(data, true, steps, markers);
    QVERIFY(QTest::qWaitForWindowExposed(&summary.widget));
    const QImage plainPicture = plain.picture(from, to, values);
    const QImage summaryPicture = summary.picture(from, to, values);
    // Read after the pictures are taken, because the replot lays out the axis rect. One pixel is
    // taken off each side to leave out the axis lines.
    const QRect area = summary.widget.axisRect()->rect().adjusted(1, 1, -1, -1);
    const Envelope plainEnvelope = envelopeOf(plainPicture, area);
    const Envelope summaryEnvelope = envelopeOf(summaryPicture, area);
    // Two empty pictures would match in every column, so the plain one must first show a real
    // curve.
    QVERIFY(inkedColumns(plainEnvelope) > area.width() / 10);
    const int mismatched = mismatchedColumns(plainEnvelope, summaryEnvelope, tolerance);
    const QString counted = QStringLiteral("%1 of %2 columns differ").arg(mismatched).arg(area.width());
    if (markers) {
        // A marker's pixels follow where in its column a point lies, which the
        // summary keeps only for the extremes of slices of the column: within the
        // marker's size, and closer than QCustomPlot's own sampling comes.
        Plot sampled(data, false, steps, markers);
        sampled.graph->setAdaptiveSampling(true);
        const Envelope sampledEnvelope = envelopeOf(sampled.picture(from, to, values), area);
        const int markerSize = 3;
        QVERIFY2(mismatchedColumns(plainEnvelope, summaryEnvelope, markerSize) <=
                     mismatchedColumns(plainEnvelope, sampledEnvelope, markerSize),
                 qPrintable(counted));
        QVERIFY2(mismatched <= mismatchedColumns(plainEnvelope, sampledEnvelope, tolerance), qPrintable(counted));
    } else {
        // At most one column in a hundred off the envelope by more than the tolerance.
        QVERIFY2(mismatched <= (tolerance == 0 ? 0 : area.width() / 100), qPrintable(counted));
    }
    // Compares the whole widget, with axes and marker pixels, not just the envelopes.
    if (tolerance == 0)
        QCOMPARE(summaryPicture, plainPicture);
}

void TestSummaryGraph::gapInADenseColumnBreaksTheLine()
{
    // Thousands of points a column with one gap amid them: the sampled line breaks there.
    auto data = points(Shape::Wander, 200000);
    // Keys start at 1, so index 123456 has key 123457. Only the value is replaced below, which
    // leaves the order intact for set().
    const double gapKey = (data->constBegin() + 123456)->key;
    auto gapped = QSharedPointer<QCPGraphDataContainer>::create();
    QVector<QCPGraphData> copy(data->constBegin(), data->constEnd());
    copy[123456].value = NoValue;
    gapped->set(copy, true);

    QCustomPlot plot;
    plot.resize(400, 300);
    auto *graph = new SampledGraph(plot.xAxis, plot.yAxis);
    graph->drawPoints(gapped, 0, 0);
    plot.rescaleAxes();
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot(QCustomPlot::rpImmediateRefresh);
    const QVector<QCPGraphData> line = graph->sampledLine();
    // Allows four points a column for 400 columns and 20 to spare, 1620 in all, far below the
    // 200000 stored: the line must really be condensed.
    QVERIFY(line.size() < 4 * 400 + 20);
    const auto breaks = std::count_if(line.begin(), line.end(), [](const QCPGraphData &p) { return std::isnan(p.value); });
    QCOMPARE(breaks, 1);
    // The check above has returned unless exactly one NaN exists, so `at` is a valid element here.
    const auto at = std::find_if(line.begin(), line.end(), [](const QCPGraphData &p) { return std::isnan(p.value); });
    // The break must carry the key of the gap itself, not that of its column or of a neighbour.
    QCOMPARE(at->key, gapKey);
    // The line goes on on both sides of the break.
    QVERIFY(at != line.begin() && at + 1 != line.end());
}

void TestSummaryGraph::fewPointsAreDrawnAsTheyAre()
{
    const auto data = points(Shape::Outages, 200000);
    QCustomPlot plot;
    plot.resize(400, 300);
    auto *graph = new SampledGraph(plot.xAxis, plot.yAxis);
    graph->drawPoints(data, 0, 0);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    // Around the first outage, with fewer points than columns in view.
    const double gapKey = (data->constBegin() + 25000)->key;
    // Shows keys 24901 to 45101: about 100 points before the gap, the gap, and about 100 points
    // after the outage.
    plot.xAxis->setRange(gapKey - 100, gapKey + 20100);
    plot.yAxis->setRange(-1000, 1000);
    plot.replot(QCustomPlot::rpImmediateRefresh);
    const QVector<QCPGraphData> line = graph->sampledLine();
    // Both calls by default include one more point beyond the range, as the visible bounds of the
    // graph do, so the counts can be equal.
    QCPGraphDataContainer::const_iterator begin = data->findBegin(gapKey - 100), end = data->findEnd(gapKey + 20100);
    QCOMPARE(line.size(), int(end - begin));
    for (int i = 0; i < line.size(); ++i) {
        QCOMPARE(line[i].key, (begin + i)->key);
        // NaN is not equal to itself, so gaps are compared by being gaps and values only where
        // there is one.
        QCOMPARE(std::isnan(line[i].value), std::isnan((begin + i)->value));
        if (!std::isnan(line[i].value))
            QCOMPARE(line[i].value, (begin + i)->value);
    }
}

void TestSummaryGraph::valueRangeIsThatOfThePoints()
{
    const auto data = points(Shape::Outages, 300000);
    QCustomPlot plot;
    auto *graph = new SummaryGraph(plot.xAxis, plot.yAxis);
    graph->drawPoints(data, 0, 0);
    // QCPRange() means no restriction to QCustomPlot. The others hold two neighbouring points,
    // start between two points and run across outages, and begin before the first key.
    for (const QCPRange keys : {QCPRange(), QCPRange(1000, 1001), QCPRange(5000.5, 200000), QCPRange(-10, 5)}) {
        bool expectedFound = false, found = false;
        const QCPRange expected = data->valueRange(expectedFound, QCP::sdBoth, keys);
        const QCPRange range = graph->getValueRange(found, QCP::sdBoth, keys);
        QCOMPARE(found, expectedFound);
        if (found) {
            QCOMPARE(range.lower, expected.lower);
            QCOMPARE(range.upper, expected.upper);
        }
    }
}

void TestSummaryGraph::chartViewFollowsAppendedAndDroppedPoints()
{
    // The automatic value axis of a long curve after points came and went.
    ChartView view;
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChartSeries *series = view.model()->addSeries(QStringLiteral("Level"), 0x00FFFF);
    view.model()->beginUpdate();
    // Values run from 0 to 99 over and over, with one spike of 5000 at key 1000, among the 2000
    // points dropped later.
    for (int i = 0; i < 300000; ++i)
        series->addPoint(i, i == 1000 ? 5000 : i % 100);
    view.model()->endUpdate();
    view.replotNow();
    QVERIFY(qobject_cast<SummaryGraph *>(view.graphOf(series)));
    QVERIFY(view.plot()->yAxis->range().contains(5000));
    // The spike goes with the oldest points, so the axis has to shrink again; an extreme
    // remembered from dropped points would keep 5000 in view.
    series->deleteOldest(2000);
    view.replotNow();
    QVERIFY(!view.plot()->yAxis->range().contains(5000));
    QVERIFY(view.plot()->yAxis->range().contains(99));
    series->addPoint(300000, -7000);
    view.replotNow();
    QVERIFY(view.plot()->yAxis->range().contains(-7000));
    // After clearing, the range must come from the two new points alone, with nothing left of 99
    // or -7000.
    series->clear();
    series->addPoint(0, 1);
    series->addPoint(1, 2);
    view.replotNow();
    QVERIFY(view.plot()->yAxis->range().upper < 100);
}

namespace {

// A long curve as a file gives it: wandering values, a gap now and then, an outage.
CurvePoints readCurve(int count)
{
    // Values stay between -40 and 46. For 300000 points key 99999 is followed by 105000, and that
    // jump has no gap point of its own; the last key is 304999, so `count + 5000` continues the
    // order.
    CurvePoints read;
    for (int i = 0; i < count; ++i)
        read.append(i < count / 3 ? i : i + 5000, i % 997 == 5 ? CurvePoints::gapValue() : std::sin(i * 0.001) * 40 + i % 7);
    return read;
}

} // namespace

void TestSummaryGraph::summaryMadeWhereReadIsTakenOnlyForItsPoints_data()
{
    QTest::addColumn<bool>("addedAfter");      // a point added after the points were summed up
    QTest::addColumn<bool>("curveHeldPoints"); // the curve had points before
    // Whether the view is to use the summary made by sumUp() instead of making its own.
    QTest::addColumn<bool>("taken");
    QTest::newRow("onto an empty curve") << false << false << true;
    QTest::newRow("a point added after summing up") << true << false << false;
    QTest::newRow("onto a curve that holds points") << false << true << false;
}

void TestSummaryGraph::summaryMadeWhereReadIsTakenOnlyForItsPoints()
{
    QFETCH(bool, addedAfter);
    QFETCH(bool, curveHeldPoints);
    QFETCH(bool, taken);
    constexpr int Count = 300000;
    CurvePoints read = readCurve(Count);
    // Has to come before the extra point and the spike: the summary then covers neither, and the
    // axis tells which summary was used.
    read.sumUp();
    if (addedAfter)
        read.append(Count + 5000, 1);
    // A spike the summary cannot know of: the automatic value axis shows it only
    // when the view sums the points up itself.
    read.stored()[Count / 2].value = 5000;
    ChartView view;
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ChartSeries *series = view.model()->addSeries(QStringLiteral("Level"), 0x00FFFF);
    // Key -1 lies before the first key read, so the points stay in order and only the curve's
    // being empty changes.
    if (curveHeldPoints)
        series->addPoint(-1, 0);
    series->appendPoints(std::move(read));
    view.replotNow();
    // A summary made before the spike leaves 5000 off the axis; one made by the view from the
    // stored points brings it in.
    QCOMPARE(view.plot()->yAxis->range().contains(5000), !taken);
    QVERIFY(!series->takeReadSummary()); // taken by the view, or never kept
}

void TestSummaryGraph::curveSummedUpWhereReadLooksTheSame()
{
    // Builds the same curve in a fresh view each time, so nothing carries over between the
    // pictures. Returns a null image if the window does not appear.
    const auto pictureOf = [](bool summedUp) {
        CurvePoints read = readCurve(400000);
        if (summedUp)
            read.sumUp();
        ChartView view;
        view.resize(700, 400);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        view.model()->addSeries(QStringLiteral("Level"), 0x00FFFF)->appendPoints(std::move(read));
        view.replotNow();
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage itsOwn = pictureOf(false);
    QVERIFY(!itsOwn.isNull());
    // The grab covers the whole view, so axis ranges and labels must agree as well as the curve. A
    // null second picture fails here too, since the first is known not to be null.
    QCOMPARE(pictureOf(true), itsOwn);
}

QTEST_MAIN(TestSummaryGraph)
#include "tst_summarygraph.moc"
