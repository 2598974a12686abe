#include "charts/model/MinMaxSummary.h"

#include <QTest>
#include <qcustomplot.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Values with NaN gaps where `gapEvery` says (0: none), keys one apart.
QVector<QCPGraphData> curve(int count, int gapEvery, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1000, 1000);
    QVector<QCPGraphData> points;
    for (int i = 0; i < count; ++i)
        points.append(QCPGraphData(i, gapEvery > 0 && i % gapEvery == gapEvery / 2 ? NoValue : value(random)));
    return points;
}

MinMaxSummary::Extent extentByHand(const QVector<QCPGraphData> &points, int from, int to)
{
    MinMaxSummary::Extent extent;
    for (int i = from; i < to; ++i) {
        if (!std::isnan(points[i].value)) {
            extent.low = std::min(extent.low, points[i].value);
            extent.high = std::max(extent.high, points[i].value);
        }
    }
    return extent;
}

MinMaxSummary::Gaps gapsByHand(const QVector<QCPGraphData> &points, int from, int to)
{
    MinMaxSummary::Gaps gaps;
    for (int i = from; i < to; ++i) {
        if (std::isnan(points[i].value)) {
            if (gaps.first < 0)
                gaps.first = i;
            gaps.last = i;
        }
    }
    return gaps;
}

// Every run of the points against a plain walk over them: runs of every length
// from short ones inside one block to the whole curve, at many starts.
void compareRuns(const MinMaxSummary &summary, const QVector<QCPGraphData> &points)
{
    std::mt19937 random(7);
    const int count = int(points.size());
    for (int round = 0; round < 400; ++round) {
        const int length = std::min(count, round < 200 ? int(random() % 300) : int(random() % (count + 1)));
        const int from = count == length ? 0 : int(random() % (count - length + 1));
        const int to = from + length;
        const MinMaxSummary::Extent expected = extentByHand(points, from, to);
        const MinMaxSummary::Extent found = summary.extent(from, to);
        QCOMPARE(found.any(), expected.any());
        if (expected.any()) {
            QCOMPARE(found.low, expected.low);
            QCOMPARE(found.high, expected.high);
        }
        const MinMaxSummary::Gaps gaps = summary.gaps(from, to);
        const MinMaxSummary::Gaps gapsExpected = gapsByHand(points, from, to);
        QCOMPARE(gaps.first, gapsExpected.first);
        QCOMPARE(gaps.last, gapsExpected.last);
    }
    const MinMaxSummary::Extent whole = summary.extent(0, count);
    const MinMaxSummary::Extent wholeExpected = extentByHand(points, 0, count);
    QCOMPARE(whole.any(), wholeExpected.any());
}

} // namespace

class TestMinMaxSummary : public QObject {
    Q_OBJECT
private slots:
    void extremesOfEveryRun_data();
    void extremesOfEveryRun();
    void appendedPointsAreSummedUpAsTheyCome();
    void pointsDroppedFromTheFrontKeepTheRest();
};

void TestMinMaxSummary::extremesOfEveryRun_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gapEvery");
    QTest::newRow("shorter than a block") << MinMaxSummary::BlockPoints - 1 << 0;
    QTest::newRow("one block exactly") << MinMaxSummary::BlockPoints << 0;
    QTest::newRow("many blocks and a partial one") << 50 * MinMaxSummary::BlockPoints + 17 << 0;
    QTest::newRow("long curve") << 200000 << 0;
    QTest::newRow("gaps now and then") << 200000 << 997;
    QTest::newRow("every other point a gap") << 5000 << 2;
    // Long enough for its blocks to be summed up on several threads.
    QTest::newRow("shared among threads")
        << int(3 * MinMaxSummary::BlocksPerThread * MinMaxSummary::BlockPoints + 1234) << 4999;
    QTest::newRow("nothing but gaps") << 1000 << 1;
}

void TestMinMaxSummary::extremesOfEveryRun()
{
    QFETCH(int, count);
    QFETCH(int, gapEvery);
    const QVector<QCPGraphData> points = curve(count, gapEvery, unsigned(count));
    MinMaxSummary summary;
    // A first part (ending inside a block, after a gap), then the rest at once.
    summary.follow(points.constData(), std::min(count, 2500), 0);
    summary.follow(points.constData(), count, 0);
    compareRuns(summary, points);
}

void TestMinMaxSummary::appendedPointsAreSummedUpAsTheyCome()
{
    const QVector<QCPGraphData> all = curve(30000, 501, 3);
    MinMaxSummary summary;
    // In pieces of uneven lengths, as imported files and live points come.
    for (int seen = 0; seen < all.size();) {
        seen = std::min<int>(int(all.size()), seen + 1 + seen / 3);
        summary.follow(all.constData(), seen, 0);
        compareRuns(summary, all.mid(0, seen));
    }
}

void TestMinMaxSummary::pointsDroppedFromTheFrontKeepTheRest()
{
    // A live curve: a point comes, the oldest goes, over more than its whole length.
    const QVector<QCPGraphData> all = curve(12000, 333, 5);
    constexpr int Kept = 3000;
    MinMaxSummary summary;
    for (int end = Kept; end <= all.size(); end += 97) {
        const int dropped = end - Kept;
        summary.follow(all.constData() + dropped, Kept, uint64_t(dropped));
        if (end % 5 == 0 || end + 97 > all.size())
            compareRuns(summary, all.mid(dropped, Kept));
    }
}

QTEST_APPLESS_MAIN(TestMinMaxSummary)
#include "tst_minmaxsummary.moc"
