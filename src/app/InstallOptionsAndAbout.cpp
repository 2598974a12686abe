#include "app/InstallOptionsAndAbout.h"

#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/TrayIcon.h"

void installOptionsAndAbout(MainWindow &mainWindow, OptionsDialog &formOptions, AboutDialog &aboutBox,
                            TrayIcon &trayIcon)
{
    QObject::connect(&mainWindow, &MainWindow::firstShown, &formOptions, &OptionsDialog::loadMainWindowSettings);
    QObject::connect(&formOptions, &OptionsDialog::trayIconChosen, &trayIcon, &TrayIcon::setVisible);
    mainWindow.connectCommand(MainCommand::Options, [&formOptions] {
        formOptions.show();
        formOptions.raise();
        formOptions.activateWindow();
    });
    mainWindow.connectCommand(MainCommand::About, [&aboutBox] { aboutBox.showBox(); });
}
