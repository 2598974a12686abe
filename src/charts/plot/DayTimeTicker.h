#pragma once

#include <qcustomplot.h>

#include <map>

// Date-time ticks for an axis whose keys are days (a curve's X values as they
// are stored), chosen and labelled as the plot's date-time ticker does for the
// same span counted in its seconds. A live chart moves its ticks a little at each
// redraw and keeps most of them: their labels are made once, not at every redraw.
// The milliseconds of the format (":zzz" or ".zzz") are shown only while the
// ticks lie between whole seconds: "18:22:05", not "18:22:05:000".
class DayTimeTicker : public QCPAxisTickerDateTime {
public:
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision, QVector<double> &ticks,
                  QVector<double> *subTicks, QVector<QString> *tickLabels) override;

    // The format the labels of ticks `step` seconds apart are made with.
    static QString formatForStep(const QString &format, double step);

protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;

private:
    double lastStep = 0;
    // The labels of the last generate() and of the one running, by tick; valid
    // for the locale, format and zone they were made with.
    std::map<double, QString> lastLabels;
    std::map<double, QString> labels;
    QLocale labelLocale;
    QString labelFormat;
    Qt::TimeSpec labelSpec = Qt::LocalTime;
    QTimeZone labelZone;
};
