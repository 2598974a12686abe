#include "DayTimeTicker.h"

#include "ChartTime.h"

void DayTimeTicker::generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                             QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    const QCPRange seconds(ChartTime::daysToPlotSeconds(range.lower), ChartTime::daysToPlotSeconds(range.upper));
    QCPAxisTickerDateTime::generate(seconds, locale, formatChar, precision, ticks, subTicks, tickLabels);
    for (double &tick : ticks)
        tick = ChartTime::plotSecondsToDays(tick);
    if (subTicks)
        for (double &tick : *subTicks)
            tick = ChartTime::plotSecondsToDays(tick);
}
