#pragma once

#include "acquisition/statistics/StatisticsFigures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of the port statistics: the window's columns and cells, and the
// short summary the status bar's message panel shows as its tooltip.
namespace PortStatisticsText {

// The column captions, the first naming the port or slave of the row.
QStringList columnCaptions();
// The cells of a row after the first, in the order of the captions.
QStringList cells(const ExchangeFigures &figures);
QString slaveCaption(uint8_t slaveId);
// "h:mm:ss" of a counting time.
QString duration(double seconds);
// One line per port: its request rate, line share, median response time and
// failures; a line saying there is no port yet when there is none.
QString summary(const QList<PortFigures> &ports);

} // namespace PortStatisticsText
