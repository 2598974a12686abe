/*
 * Checks DayTimeTicker, whose axis counts in days, against QCustomPlot's own date-time ticker,
 * which counts in seconds. For the same window, plainTicks builds the reference and dayTicks asks
 * the ticker under test. The first test keeps one ticker through a moving window and changes of
 * format and locale, so nothing left from an earlier call may show. The second compares with label
 * texts written out by hand and so does not lean on the reference.
 */
#include "charts/model/ChartTime.h"
#include "charts/plot/DayTimeTicker.h"

#include <QTest>

#include <cmath>

namespace {

struct Ticks {
    QVector<double> ticks;
    QVector<QString> labels;
};

// The plot's own date-time ticker over the same span in its seconds, as DayTimeTicker labels it.
// Its milliseconds are left out where its ticks are whole seconds apart.
Ticks plainTicks(double fromDays, double toDays, const QString &format, const QLocale &locale)
{
    // A new ticker for each call, so the reference carries nothing over from the window before.
    QCPAxisTickerDateTime plain;
    plain.setDateTimeSpec(Qt::UTC);
    plain.setDateTimeFormat(format);
    Ticks result;
    const QCPRange seconds(ChartTime::daysToPlotSeconds(fromDays), ChartTime::daysToPlotSeconds(toDays));
    plain.generate(seconds, locale, QLatin1Char('g'), 6, result.ticks, nullptr, &result.labels);
    // A step needs two ticks; with fewer the labels keep the format as given.
    if (result.ticks.size() >= 2) {
        // Seconds since 1970 are near 1.77e9 here, where neighbouring doubles lie about 2.4e-7
        // apart. A step of one second can come out as 0.9999998, and rounding to milliseconds
        // makes it 1 again.
        const double step = std::round((result.ticks[1] - result.ticks[0]) * 1000) / 1000;
        plain.setDateTimeFormat(DayTimeTicker::formatForStep(format, step));
        plain.generate(seconds, locale, QLatin1Char('g'), 6, result.ticks, nullptr, &result.labels);
    }
    // Back to days, the unit in which the ticker under test gives its ticks.
    for (double &tick : result.ticks)
        tick = ChartTime::plotSecondsToDays(tick);
    return result;
}

// The ticker belongs to the caller, who can pass the same one for window after window.
Ticks dayTicks(DayTimeTicker &ticker, double fromDays, double toDays, const QLocale &locale)
{
    Ticks result;
    ticker.generate(QCPRange(fromDays, toDays), locale, QLatin1Char('g'), 6, result.ticks, nullptr, &result.labels);
    return result;
}

} // namespace

class TestDayTimeTicker : public QObject {
    Q_OBJECT
private slots:
    void labelsAsThePlotsTickerMakesThem_data();
    void labelsAsThePlotsTickerMakesThem();
    void millisecondsOnlyBetweenWholeSeconds_data();
    void millisecondsOnlyBetweenWholeSeconds();
};

void TestDayTimeTicker::labelsAsThePlotsTickerMakesThem_data()
{
    QTest::addColumn<double>("spanSeconds");
    QTest::addColumn<double>("stepSeconds");
    QTest::newRow("live window, 10 s, moving 30 ms") << 10.0 << 0.03;
    QTest::newRow("a minute, moving 1 s") << 60.0 << 1.0;
    // 39 moves of an hour carry the window over midnight, so the date in the labels changes too.
    QTest::newRow("a day, moving an hour") << 86400.0 << 3600.0;
}

// A live chart moves its window a little at every redraw, and its format or
// locale may change between two redraws: the labels are always the ones the
// plot's date-time ticker makes for the window in front.
void TestDayTimeTicker::labelsAsThePlotsTickerMakesThem()
{
    QFETCH(double, spanSeconds);
    QFETCH(double, stepSeconds);
    DayTimeTicker ticker;
    ticker.setDateTimeSpec(Qt::UTC);
    QString format = QStringLiteral("hh:mm:ss");
    ticker.setDateTimeFormat(format);
    QLocale locale(QLocale::English);
    const double start = 46012.5; // 21 Dec 2025, noon
    for (int step = 0; step < 40; ++step) {
        // From here the labels hold a month name. The locale changes only after that, at step 30,
        // because digits alone would look the same in English and German.
        if (step == 20) {
            format = QStringLiteral("hh:mm:ss:zzz\ndd.MMM.yyyy");
            ticker.setDateTimeFormat(format);
        }
        if (step == 30)
            locale = QLocale(QLocale::German);
        // Worked out from the start each time, so rounding errors do not add up over the steps.
        const double from = start + step * stepSeconds / ChartTime::SecondsPerDay;
        const double to = from + spanSeconds / ChartTime::SecondsPerDay;
        const Ticks expected = plainTicks(from, to, format, locale);
        const Ticks got = dayTicks(ticker, from, to, locale);
        // Two empty lists would compare as equal.
        QVERIFY(!got.labels.isEmpty());
        QCOMPARE(got.labels, expected.labels);
        QCOMPARE(got.ticks.size(), expected.ticks.size());
        // The sizes are known to be equal here. qFuzzyCompare allows one part in 10^12, which at
        // 46012 days is about 4 ms.
        for (int i = 0; i < got.ticks.size(); ++i)
            QVERIFY(qFuzzyCompare(got.ticks[i], expected.ticks[i]));
    }
}

void TestDayTimeTicker::millisecondsOnlyBetweenWholeSeconds_data()
{
    QTest::addColumn<double>("spanSeconds");
    QTest::addColumn<QString>("firstLabel");
    // Ticks within one second lie fractions of a second apart, so the milliseconds stay even where
    // they read 000. In the two longer spans they go together with the colon before them, while
    // the date line stays.
    QTest::newRow("a second") << 1.0 << "12:00:00:000\n21.12.2025";
    QTest::newRow("a minute") << 60.0 << "12:00:00\n21.12.2025";
    QTest::newRow("a day") << 86400.0 << "12:00:00\n21.12.2025";
}

// "18:22:05:000" tells nothing the whole second does not.
void TestDayTimeTicker::millisecondsOnlyBetweenWholeSeconds()
{
    QFETCH(double, spanSeconds);
    QFETCH(QString, firstLabel);
    DayTimeTicker ticker;
    ticker.setDateTimeSpec(Qt::UTC);
    ticker.setDateTimeFormat(QStringLiteral("hh:mm:ss:zzz\ndd.MM.yyyy"));
    const double noon = 46012.5; // 21 Dec 2025
    // The window starts on a round time, so its first tick falls on noon itself and the label is
    // known beforehand.
    const Ticks got = dayTicks(ticker, noon, noon + spanSeconds / ChartTime::SecondsPerDay, QLocale::c());
    QVERIFY(got.labels.size() >= 2);
    QCOMPARE(got.labels.first(), firstLabel);
}

QTEST_MAIN(TestDayTimeTicker)
#include "tst_daytimeticker.moc"
