#include "charts/plot/IncrementTicker.h"

#include <cmath>

double IncrementTicker::getTickStep(const QCPRange &range)
{
    // About tickCount() ticks; the small addition keeps exact integers from jittering.
    const double wanted = range.size() / (tickCount() + 1e-10);
    if (!(wanted > mTickStep))
        return mTickStep;
    const double step = std::floor(cleanMantissa(wanted / mTickStep) + 0.5) * mTickStep;
    return std::isfinite(step) && step > 0 ? step : wanted;
}

QString IncrementTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    if (!groupedWholeNumbers)
        return QCPAxisTickerFixed::getTickLabel(tick, locale, formatChar, precision);
    QLocale grouping = locale;
    grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // No "-0" for a tick a rounding put just below zero.
    const double whole = std::round(tick);
    return grouping.toString(whole == 0 ? 0.0 : whole, 'f', 0);
}
