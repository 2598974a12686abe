/*
 * Lets the date-time ticker, which counts in seconds, serve an axis counted in days. generate()
 * converts the range to seconds, runs the base class and converts the ticks back. During that run
 * getTickStep() notes the step, which then decides the format getTickLabel() uses. Two label maps,
 * keyed by the tick in seconds, carry labels from one run to the next.
 */
#include "charts/plot/DayTimeTicker.h"

#include "charts/model/ChartTime.h"

#include <QRegularExpression>

#include <cmath>

void DayTimeTicker::generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                             QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    if (locale != labelLocale || dateTimeFormat() != labelFormat || dateTimeSpec() != labelSpec ||
        timeZone() != labelZone) {
        // Clearing labels is enough: the swap below turns it into an empty lastLabels.
        labels.clear();
        labelLocale = locale;
        labelFormat = dateTimeFormat();
        labelSpec = dateTimeSpec();
        labelZone = timeZone();
    }
    // Only labels used in the previous run can be reused, so ticks that left the axis drop out and
    // the maps stay small.
    lastLabels.swap(labels);
    labels.clear();
    const QCPRange seconds(ChartTime::daysToPlotSeconds(range.lower), ChartTime::daysToPlotSeconds(range.upper));
    QCPAxisTickerDateTime::generate(seconds, locale, formatChar, precision, ticks, subTicks, tickLabels);
    for (double &tick : ticks)
        tick = ChartTime::plotSecondsToDays(tick);
    if (subTicks)
        for (double &tick : *subTicks)
            tick = ChartTime::plotSecondsToDays(tick);
}

QString DayTimeTicker::formatForStep(const QString &format, double step)
{
    // Ticks a whole number of seconds apart lie on whole seconds.
    if (step < 1 - 1e-9 || std::abs(step - std::round(step)) > 1e-6)
        return format;
    static const QRegularExpression milliseconds(QStringLiteral("[:.,]?zzz"));
    // The separator goes too: at step 2 "hh:mm:ss:zzz" becomes "hh:mm:ss", while steps 0.5 and 1.5
    // keep the full format.
    return QString(format).remove(milliseconds);
}

double DayTimeTicker::getTickStep(const QCPRange &range)
{
    const double step = QCPAxisTickerDateTime::getTickStep(range);
    // Labels made with the other format are not used again.
    if (formatForStep(dateTimeFormat(), step) != formatForStep(dateTimeFormat(), lastStep))
        lastLabels.clear();
    lastStep = step;
    return step;
}

QString DayTimeTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    const auto known = lastLabels.find(tick);
    QString label;
    if (known != lastLabels.end()) {
        label = known->second;
    } else {
        const QString full = mDateTimeFormat;
        // The base class reads its format from this member, so the shortened one is lent for a
        // single call. The full format must come back, or the milliseconds would stay lost at
        // finer steps.
        mDateTimeFormat = formatForStep(full, lastStep);
        label = QCPAxisTickerDateTime::getTickLabel(tick, locale, formatChar, precision);
        mDateTimeFormat = full;
    }
    labels.emplace(tick, label);
    return label;
}
