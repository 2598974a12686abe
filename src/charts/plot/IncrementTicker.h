#pragma once

#include <qcustomplot.h>

// The value axis' ticks: one per increment, or per whole multiple of it where
// the labels would crowd. QCPAxisTickerFixed counts that multiple in a 64-bit
// integer, which overflows once the axis spans more than 2^63 increments (a
// float channel's 1e26 shown with two decimals) and then asks for billions of
// ticks; this one counts it in a double.
class IncrementTicker final : public QCPAxisTickerFixed {
protected:
    double getTickStep(const QCPRange &range) override;
};
