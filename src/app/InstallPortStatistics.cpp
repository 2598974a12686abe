#include "app/InstallPortStatistics.h"

#include "app/CommStatusBar.h"
#include "app/MainWindow.h"
#include "app/PortStatisticsFeed.h"
#include "app/PortStatisticsText.h"
#include "app/PortStatisticsWindow.h"

void installPortStatistics(MainWindow &mainWindow, PortStatisticsWindow &window, PortStatisticsFeed &feed)
{
    mainWindow.connectCommand(MainCommand::PortStatistics, [&window, &mainWindow] {
        // Opened again after a close, it comes over the main window, not where it was left.
        if (!window.isVisible())
            window.move(mainWindow.frameGeometry().center() - window.frameGeometry().center() + window.pos());
        window.show();
        window.raise();
        window.activateWindow();
    });
    mainWindow.commStatusBar()->setPanelToolTip(1, [&feed] { return PortStatisticsText::summary(feed.figures()); });
}
