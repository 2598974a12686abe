/*
 * Compares roundToLogTime with the slow way to the same result: printing a time with ten decimals
 * and reading the text back. One test takes hand-picked doubles from a table, the other sweeps the
 * doubles around thousands of half steps, where arithmetic is most easily tipped the other way.
 * Both judge by sameLogTime, so a result has to match bit for bit, NaN apart.
 */
#include "config/datalog/DataLogFormat.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// What rounding a time to the log's ten decimals always meant: the double its
// text with ten decimals reads as.
double logTimeOfText(double days)
{
    return QString::number(days, 'f', 10).toDouble();
}

bool sameLogTime(double rounded, double days)
{
    const double expected = logTimeOfText(days);
    // NaN has many bit patterns, so any NaN will do where the text reads as one.
    if (std::isnan(expected))
        return std::isnan(rounded);
    // The bits are compared because == takes 0.0 and -0.0 as equal and would miss a lost sign.
    return std::bit_cast<quint64>(rounded) == std::bit_cast<quint64>(expected);
}

} // namespace

class TestDataLogFormat : public QObject {
    Q_OBJECT
private slots:
    void logTimeRoundsAsItsText_data();
    void logTimeRoundsAsItsText();
    void logTimesNextToHalvesRoundAsTheirText();
};

void TestDataLogFormat::logTimeRoundsAsItsText_data()
{
    QTest::addColumn<double>("days");
    using Limits = std::numeric_limits<double>;
    const double halfStep = 0.5e-10;
    QTest::newRow("a poll of today") << 44211.5 + 1234567 / 86400000.0;
    QTest::newRow("noon") << 46000.5;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("minus zero") << -0.0;
    // 2^-11 has eleven decimals, the last a 5, and is exact in binary, so it is a true tie. The
    // digit before the 5 is an even 2 here and an odd 7 in the next row: rounding to even would go
    // down in one and up in the other.
    QTest::newRow("a half step, exactly (2^-11)") << 0.00048828125;
    QTest::newRow("three half steps, exactly") << 0.00146484375;
    QTest::newRow("a negative half step, exactly") << -0.00048828125;
    QTest::newRow("just below a half step") << std::nextafter(0.00048828125, 0.0);
    QTest::newRow("just above a half step") << std::nextafter(0.00048828125, 1.0);
    QTest::newRow("next to a half of today") << 46000.0 + 0.12345678905;
    QTest::newRow("below it") << std::nextafter(46000.0 + 0.12345678905, 0.0);
    QTest::newRow("above it") << std::nextafter(46000.0 + 0.12345678905, 1e6);
    QTest::newRow("before 1899, next to a half") << -693593.0 + 0.00000000015;
    QTest::newRow("a tiny negative rounds to minus zero") << -1e-12;
    QTest::newRow("a tiny positive") << 1e-12;
    QTest::newRow("the smallest double") << Limits::denorm_min();
    QTest::newRow("2^18 days and a half step") << 262144.0 + halfStep;
    // Times 10^10 this is 4503599627370496, or 2^52. From there on doubles are whole numbers, so
    // the product can no longer show a half.
    QTest::newRow("where the steps reach 2^52") << 450359.9627370496;
    QTest::newRow("just below 2^19 days") << std::nextafter(524288.0, 0.0);
    QTest::newRow("2^19 days less a half step") << 524288.0 - halfStep;
    // From here up, doubles lie at least 2^-33, about 1.16e-10, apart. Ten decimals are off by at
    // most 0.5e-10, so the text reads back as the same double.
    QTest::newRow("2^19 days") << 524288.0;
    QTest::newRow("past 2^19 days") << 524288.0 + 3 * halfStep;
    QTest::newRow("a million days and a third") << 1e6 + 1.0 / 3;
    // Multiplied by 10^10 this overflows to infinity, yet its text reads back as a finite number.
    QTest::newRow("the largest double") << Limits::max();
    QTest::newRow("minus the largest double") << -Limits::max();
    QTest::newRow("infinity") << Limits::infinity();
    QTest::newRow("minus infinity") << -Limits::infinity();
    QTest::newRow("not a number") << Limits::quiet_NaN();
}

void TestDataLogFormat::logTimeRoundsAsItsText()
{
    QFETCH(double, days);
    const double rounded = roundToLogTime(days);
    QVERIFY2(sameLogTime(rounded, days), qPrintable(QString::number(days, 'g', 17) + " gave " +
                                                      QString::number(rounded, 'g', 17) + " for " +
                                                      QString::number(logTimeOfText(days), 'g', 17)));
}

// Every double next to a half step, over the ranges of days the log sees and the
// far ones where the product of days and 10^10 nears 2^53.
void TestDataLogFormat::logTimesNextToHalvesRoundAsTheirText()
{
    const double bases[] = {0.0, 1.0, 44211.5, 46000.123, 262144.0, 300000.7, 450359.9, 524287.9, -44211.5};
    int checked = 0;
    for (const double base : bases) {
        for (int k = 0; k < 2000; ++k) {
            const double half = base + (k + 0.5) * 1e-10;
            // The bounds of 1e9 lie beyond all the bases and only give nextafter its direction, so
            // the three values are the double below, the computed half and the double above.
            for (const double days : {std::nextafter(half, -1e9), half, std::nextafter(half, 1e9)}) {
                const double rounded = roundToLogTime(days);
                if (!sameLogTime(rounded, days))
                    QFAIL(qPrintable(QString::number(days, 'g', 17) + " gave " + QString::number(rounded, 'g', 17)));
                ++checked;
            }
        }
    }
    // Shows that the loops really ran, 54000 checks in all; the 9 has to follow the number of
    // bases.
    QCOMPARE(checked, 9 * 2000 * 3);
}

QTEST_GUILESS_MAIN(TestDataLogFormat)
#include "tst_DataLogFormat.moc"
