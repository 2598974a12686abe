#include "InstallOptionsAndAbout.h"

#include "TAboutBox.h"
#include "TFormOptions.h"
#include "TMainForm.h"
#include "TTrayIcon.h"

void InstallOptionsAndAbout(TMainForm &mainForm, TFormOptions &formOptions, TAboutBox &aboutBox,
                            TTrayIcon &trayIcon)
{
    QObject::connect(&mainForm, &TMainForm::FormShown, &formOptions, &TFormOptions::LoadMainFormSettings);
    QObject::connect(&formOptions, &TFormOptions::TrayIconChosen, &trayIcon, &TTrayIcon::SetVisible);
    mainForm.ConnectCommand(TMainCommand::Options, [&formOptions] {
        formOptions.show();
        formOptions.raise();
        formOptions.activateWindow();
    });
    mainForm.ConnectCommand(TMainCommand::About, [&aboutBox] { aboutBox.ShowBox(); });
}
