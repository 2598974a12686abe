#include "acquisition/polling/PortRegistry.h"
#include "acquisition/publish/MqttPublisher.h"
#include "app/AboutDialog.h"
#include "app/AppIcons.h"
#include "app/InstallChartsPage.h"
#include "app/InstallExitAndWrite.h"
#include "app/InstallOptionsAndAbout.h"
#include "app/InstallPortStatistics.h"
#include "app/InstallPublishing.h"
#include "app/MainWindow.h"
#include "app/MainWindowChannelViews.h"
#include "app/MessageBoxSeam.h"
#include "app/OptionsDialog.h"
#include "app/PortStatisticsFeed.h"
#include "app/PortStatisticsWindow.h"
#include "app/SplashWindow.h"
#include "app/TrayIcon.h"
#include "app/WindowLayout.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/RegisterWriteDialog.h"
#include "channels/SerialPortDialog.h"
#include "channels/StartupLoader.h"
#include "channels/StartupSplash.h"
#include "charts/windows/ChartsPage.h"
#include "config/BaseFolderLock.h"
#include "config/KestrovaPaths.h"
#include "config/SingleInstance.h"
#include "config/StartupOptions.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    MessageBoxSeam messageBoxes;
    SingleInstance instance;
    if (!instance.tryAcquire()) {
        messageBoxes.showWithErrorIcon("Warning", "Application is already running!");
        return 0;
    }
    // One writer per base folder, whoever else runs on this machine. Taken while
    // the application name is still the program's file name: the lock file
    // records it, and a holder is recognised as alive by it.
    BaseFolderLock baseFolderLock(KestrovaPaths::baseFolder());
    if (!baseFolderLock.tryAcquire()) {
        messageBoxes.showWithErrorIcon("Error", baseFolderLock.refusalText());
        return 1;
    }

    QApplication::setApplicationName("Kestrova");
    QApplication::setApplicationVersion(KESTROVA_VERSION);
    QApplication::setOrganizationName("Orvi");
    QApplication::setWindowIcon(AppIcons::applicationIcon());
    MessageSeam::install(&messageBoxes);

    // The main window comes first: the other windows and the start-up loading of
    // the channels report to it. The registry is declared after it and after the
    // publisher, so every port worker is stopped before either goes.
    MainWindow mainWindow;
    MqttPublisher publisher(publishQueueFolder());
    PortRegistry registry(&mainWindow);
    mainWindow.setPortRegistry(&registry);

    TrayIcon trayIcon(mainWindow);
    if (const QString unreadable = unreadableOptionsMessage(); !unreadable.isEmpty())
        MessageSeam::current().show(QStringLiteral("Warning"), unreadable);
    trayIcon.applyStartupOptions(readStartupOptions());
    OptionsDialog formOptions;
    // Values of the first polls are published too.
    installPublishing(mainWindow, formOptions, registry, publisher);
    ChannelDialog channelDialog(registry);
    MainWindowChannelViews channelViews(mainWindow);
    ChannelController channelController(registry, channelDialog, channelViews);
    AboutDialog aboutBox;
    SerialPortDialog serialPortDialog(registry);
    RegisterWriteDialog formWrite2Register(registry);
    EthernetNodeDialog ethernetDialog(registry);
    channelDialog.setPortDialogs(&serialPortDialog, &ethernetDialog);

    // The layout of the last run, before the graph windows of the channels are made.
    QSettings settings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"));
    WindowLayout::restore(mainWindow, settings);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow,
                     [&mainWindow, &settings] { WindowLayout::save(mainWindow, settings); });

    // The channels of the previous run are loaded and started before the main
    // window first shows.
    StartupLoader loader(registry, channelController, channelViews);
    loader.setSplashFactory([] { return std::make_unique<StartupSplashOf<SplashWindow>>(); });
    loader.setTrayIconShower([&trayIcon] { trayIcon.setVisible(true); });
    loader.loadStoredChannels();

    ChartsPage chartsPage;
    installChartsPage(mainWindow, chartsPage, formOptions);
    installOptionsAndAbout(mainWindow, formOptions, aboutBox, trayIcon);
    installExitAndWrite(mainWindow, registry, formOptions, formWrite2Register, &channelDialog, &trayIcon);
    mainWindow.connectCommand(MainCommand::AddNewChannel, [&channelDialog] {
        channelDialog.prepareNewChannel();
    });
    mainWindow.connectCommand(MainCommand::ComPortSettings, [&serialPortDialog] {
        serialPortDialog.show();
        serialPortDialog.raise();
    });
    PortStatisticsFeed statisticsFeed(registry);
    PortStatisticsWindow portStatisticsWindow(statisticsFeed);
    installPortStatistics(mainWindow, portStatisticsWindow, statisticsFeed);

    mainWindow.show();
    const int exitCode = app.exec();
    // The workers have stopped: what waits for the broker goes now, or at the next start.
    publisher.finish();
    MessageSeam::install(nullptr);
    return exitCode;
}
