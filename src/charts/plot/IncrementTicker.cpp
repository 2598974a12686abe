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
