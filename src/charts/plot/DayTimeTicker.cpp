#include "charts/plot/DayTimeTicker.h"

#include "charts/model/ChartTime.h"

void DayTimeTicker::generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                             QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    if (locale != labelLocale || dateTimeFormat() != labelFormat || dateTimeSpec() != labelSpec ||
        timeZone() != labelZone) {
        labels.clear();
        labelLocale = locale;
        labelFormat = dateTimeFormat();
        labelSpec = dateTimeSpec();
        labelZone = timeZone();
    }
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

QString DayTimeTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    const auto known = lastLabels.find(tick);
    const QString label = known != lastLabels.end()
                              ? known->second
                              : QCPAxisTickerDateTime::getTickLabel(tick, locale, formatChar, precision);
    labels.emplace(tick, label);
    return label;
}
