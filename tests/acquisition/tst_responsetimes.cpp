// Response-time percentiles from the fixed histogram: the median, p99 and largest
// of known tables of times, within the histogram's stated resolution.
#include "acquisition/statistics/ResponseTimeHistogram.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The nearest-rank percentile of the times: the smallest time that at least
// ceil(p x n) of them do not exceed.
double nearestRank(std::vector<uint64_t> times, double fraction)
{
    std::sort(times.begin(), times.end());
    const auto rank = size_t(std::ceil(fraction * double(times.size())));
    return double(times[std::max<size_t>(rank, 1) - 1]);
}

std::vector<uint64_t> repeated(uint64_t micros, int count)
{
    return std::vector<uint64_t>(size_t(count), micros);
}

std::vector<uint64_t> joined(std::vector<uint64_t> a, const std::vector<uint64_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestResponseTimes : public QObject {
    Q_OBJECT

private slots:
    void percentilesOfTables_data();
    void percentilesOfTables();
    void everyTimeFallsInsideItsBucket();
    void mergedHistogramsCountLikeOne();
    void emptyHasNoFigures();
};

void TestResponseTimes::percentilesOfTables_data()
{
    QTest::addColumn<std::vector<uint64_t>>("times"); // µs
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("p99");
    QTest::addColumn<double>("largest");

    QTest::newRow("one time") << std::vector<uint64_t>{23000} << 23000.0 << 23000.0 << 23000.0;
    QTest::newRow("small exact times") << std::vector<uint64_t>{3, 1, 2, 5, 4} << 3.0 << 5.0 << 5.0;
    std::vector<uint64_t> ramp;
    for (uint64_t t = 1; t <= 1000; ++t)
        ramp.push_back(t * 100);
    QTest::newRow("1000 evenly spread") << ramp << 50000.0 << 99000.0 << 100000.0;
    // 99 answers at 10 ms and one slow one: p99 is still 10 ms, the largest is not.
    QTest::newRow("one slow answer in a hundred")
        << joined(repeated(10000, 99), {300000}) << 10000.0 << 10000.0 << 300000.0;
    // Two slow in a hundred: p99 lands on them.
    QTest::newRow("two slow answers in a hundred")
        << joined(repeated(10000, 98), repeated(250000, 2)) << 10000.0 << 250000.0 << 250000.0;
    QTest::newRow("even count takes the lower middle")
        << std::vector<uint64_t>{1000, 2000, 3000, 4000} << 2000.0 << 4000.0 << 4000.0;
    QTest::newRow("times of minutes")
        << std::vector<uint64_t>{500, 400'000'000, 900'000'000} << 400'000'000.0 << 900'000'000.0 << 900'000'000.0;
}

void TestResponseTimes::percentilesOfTables()
{
    QFETCH(std::vector<uint64_t>, times);
    QFETCH(double, median);
    QFETCH(double, p99);
    QFETCH(double, largest);
    QCOMPARE(nearestRank(times, 0.5), median); // the table itself is right
    QCOMPARE(nearestRank(times, 0.99), p99);

    ResponseTimeHistogram histogram;
    for (uint64_t t : times)
        histogram.add(t);
    QCOMPARE(histogram.count(), uint64_t(times.size()));
    QCOMPARE(histogram.maximum().value(), uint64_t(largest));
    // Within half a bucket: at most 1/32 of the time (the last bucket only by the largest time).
    const double tolerance = 1.0 / 32.0;
    const double gotMedian = histogram.percentile(0.5).value();
    const double gotP99 = histogram.percentile(0.99).value();
    QVERIFY2(std::abs(gotMedian - median) <= median * tolerance + 1e-9,
             qPrintable(QStringLiteral("median %1, expected %2").arg(gotMedian).arg(median)));
    QVERIFY2(std::abs(gotP99 - p99) <= p99 * tolerance + 1e-9,
             qPrintable(QStringLiteral("p99 %1, expected %2").arg(gotP99).arg(p99)));
    QVERIFY(gotMedian <= gotP99 && gotP99 <= largest);
}

void TestResponseTimes::everyTimeFallsInsideItsBucket()
{
    // Bucket edges meet without a gap or an overlap, each no wider than 1/16 of its edge.
    for (int bucket = 0; bucket + 1 < ResponseTimeHistogram::BucketCount; ++bucket) {
        const uint64_t lower = ResponseTimeHistogram::bucketLowerEdge(bucket);
        const uint64_t width = ResponseTimeHistogram::bucketWidth(bucket);
        QCOMPARE(ResponseTimeHistogram::bucketLowerEdge(bucket + 1), lower + width);
        QVERIFY(bucket < ResponseTimeHistogram::ExactBuckets ? width == 1 : width * 16 <= lower);
        QCOMPARE(ResponseTimeHistogram::bucketOf(lower), bucket);
        QCOMPARE(ResponseTimeHistogram::bucketOf(lower + width - 1), bucket);
    }
    QCOMPARE(ResponseTimeHistogram::bucketOf(UINT64_MAX), ResponseTimeHistogram::BucketCount - 1);
    // What lies beyond the last bucket's edge reads as the largest time.
    ResponseTimeHistogram beyond;
    beyond.add(100);
    beyond.add(uint64_t(1) << 40);
    QCOMPARE(beyond.percentile(0.99), double(uint64_t(1) << 40));
}

void TestResponseTimes::mergedHistogramsCountLikeOne()
{
    ResponseTimeHistogram fast, slow, all;
    for (uint64_t t = 1; t <= 300; ++t) {
        fast.add(t * 10);
        all.add(t * 10);
    }
    for (uint64_t t = 1; t <= 100; ++t) {
        slow.add(50000 + t * 1000);
        all.add(50000 + t * 1000);
    }
    fast.merge(slow);
    QCOMPARE(fast.count(), all.count());
    QCOMPARE(fast.minimum(), all.minimum());
    QCOMPARE(fast.maximum(), all.maximum());
    for (double p : {0.5, 0.75, 0.9, 0.99})
        QCOMPARE(fast.percentile(p), all.percentile(p));
}

void TestResponseTimes::emptyHasNoFigures()
{
    const ResponseTimeHistogram histogram;
    QVERIFY(!histogram.percentile(0.5));
    QVERIFY(!histogram.maximum());
}

QTEST_GUILESS_MAIN(TestResponseTimes)
#include "tst_responsetimes.moc"
