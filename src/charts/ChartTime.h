#pragma once

#include <QDateTime>
#include <QString>

// Chart X values are date-times in days since 30 Dec 1899 (the time of day as
// the fraction). The plot's date-time ticker counts seconds since 1 Jan 1970;
// both sides are treated as UTC so the wall-clock time stored is the one shown.
namespace ChartTime {

constexpr double kUnixEpochDays = 25569.0; // 1 Jan 1970 in days since 30 Dec 1899
constexpr double kSecondsPerDay = 86400.0;

inline double DaysToPlotSeconds(double days) { return (days - kUnixEpochDays) * kSecondsPerDay; }
inline double PlotSecondsToDays(double seconds) { return seconds / kSecondsPerDay + kUnixEpochDays; }

QDateTime DaysToDateTime(double days);
double DateTimeToDays(const QDateTime &dateTime);
// The text the value grid shows for an X value.
QString DaysToText(double days);

} // namespace ChartTime
