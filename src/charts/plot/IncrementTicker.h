#pragma once

#include <qcustomplot.h>

// The value axis' ticks: one per increment, or per whole multiple of it where
// the labels would crowd. QCPAxisTickerFixed counts that multiple in a 64-bit
// integer, which overflows once the axis spans more than 2^63 increments (a
// float channel's 1e26 shown with two decimals) and then asks for billions of
// ticks; this one counts it in a double. Its labels can show whole numbers with
// the locale's digit groups ("#,#": 12,345).
class IncrementTicker final : public QCPAxisTickerFixed {
public:
    void setGroupedWholeNumbers(bool grouped) { groupedWholeNumbers = grouped; }
    bool showsGroupedWholeNumbers() const { return groupedWholeNumbers; }

protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;

private:
    bool groupedWholeNumbers = false;
};
