#pragma once

#include <QDateTime>
#include <QString>

// Chart X values are date-times in days since 30 Dec 1899 (the time of day as
// the fraction), and so are the plot's keys. QCustomPlot's date-time ticker counts
// seconds since 1 Jan 1970; both sides are treated as UTC so the wall-clock time
// stored is the one shown.
namespace ChartTime {

constexpr double UnixEpochDays = 25569.0; // 1 Jan 1970 in days since 30 Dec 1899
constexpr double SecondsPerDay = 86400.0;

inline double daysToPlotSeconds(double days) { return (days - UnixEpochDays) * SecondsPerDay; }
inline double plotSecondsToDays(double seconds) { return seconds / SecondsPerDay + UnixEpochDays; }

QDateTime daysToDateTime(double days);
double dateTimeToDays(const QDateTime &dateTime);
// The text the value grid shows for an X value.
QString daysToText(double days);

} // namespace ChartTime
