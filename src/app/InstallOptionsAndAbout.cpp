#include "InstallOptionsAndAbout.h"

#include "AboutDialog.h"
#include "OptionsDialog.h"
#include "MainWindow.h"
#include "TrayIcon.h"

void installOptionsAndAbout(MainWindow &mainForm, OptionsDialog &formOptions, AboutDialog &aboutBox,
                            TrayIcon &trayIcon)
{
    QObject::connect(&mainForm, &MainWindow::firstShown, &formOptions, &OptionsDialog::loadMainWindowSettings);
    QObject::connect(&formOptions, &OptionsDialog::trayIconChosen, &trayIcon, &TrayIcon::setVisible);
    mainForm.connectCommand(MainCommand::Options, [&formOptions] {
        formOptions.show();
        formOptions.raise();
        formOptions.activateWindow();
    });
    mainForm.connectCommand(MainCommand::About, [&aboutBox] { aboutBox.showBox(); });
}
