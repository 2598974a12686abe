#pragma once

class MainWindow;
class PortStatisticsWindow;
class PortStatisticsFeed;

// Puts the Port Statistics window behind View → Port Statistics and the port
// figures into the tooltip of the status bar's message panel.
void installPortStatistics(MainWindow &mainWindow, PortStatisticsWindow &window, PortStatisticsFeed &feed);
