#pragma once

#include <qcustomplot.h>

// Date-time ticks for an axis whose keys are days (a curve's X values as they
// are stored), chosen and labelled as the plot's date-time ticker does for the
// same span counted in its seconds.
class DayTimeTicker : public QCPAxisTickerDateTime {
public:
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision, QVector<double> &ticks,
                  QVector<double> *subTicks, QVector<QString> *tickLabels) override;
};
