#include "AppIcons.h"
#include "InstallExitAndWrite.h"
#include "InstallOptionsAndAbout.h"
#include "SingleInstance.h"
#include "StartupOptions.h"
#include "TAboutBox.h"
#include "TAddNewDeviceForm.h"
#include "TChannelController.h"
#include "TComportForm.h"
#include "TFormEthernetList.h"
#include "TFormSplash.h"
#include "TFormWrite2Register.h"
#include "TFormOptions.h"
#include "TMainForm.h"
#include "TMainFormChannelViews.h"
#include "TMessageBoxSeam.h"
#include "TPortRegistry.h"
#include "TStartupLoader.h"
#include "TStartupSplash.h"
#include "TTrayIcon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    TMessageBoxSeam messageBoxes;
    TSingleInstance instance;
    if (!instance.TryAcquire()) {
        messageBoxes.ShowError("Warning", "Application is already running!");
        return 0;
    }

    QApplication::setApplicationName("Kestrova");
    QApplication::setOrganizationName("Orvi");
    QApplication::setWindowIcon(AppIcons::ApplicationIcon());
    TMessageSeam::Install(&messageBoxes);

    // The main window comes first: the other windows and the start-up loading of
    // the channels report to it. The registry is declared after it, so every port
    // worker is stopped before any window goes.
    TMainForm mainForm;
    TPortRegistry registry(&mainForm);
    mainForm.SetPortRegistry(&registry);

    TTrayIcon trayIcon(mainForm);
    trayIcon.ApplyStartupOptions(ReadStartupOptions());
    TFormOptions formOptions;
    TAddNewDeviceForm channelDialog(registry);
    TMainFormChannelViews channelViews(mainForm);
    TChannelController channelController(registry, channelDialog, channelViews);
    TAboutBox aboutBox;
    TComportForm comportForm(registry);
    TFormWrite2Register formWrite2Register(registry);
    TFormEthernetList ethernetForm(registry);
    channelDialog.SetPortDialogs(&comportForm, &ethernetForm);

    // The channels of the previous run are loaded and started before the main
    // window first shows.
    TStartupLoader loader(registry, channelController, channelViews);
    loader.SetSplashFactory([] { return std::make_unique<TStartupSplashOf<TFormSplash>>(); });
    loader.SetTrayIconShower([&trayIcon] { trayIcon.SetVisible(true); });
    loader.FormCreate();

    InstallOptionsAndAbout(mainForm, formOptions, aboutBox, trayIcon);
    InstallExitAndWrite(mainForm, registry, formOptions, formWrite2Register, &channelDialog, &trayIcon);
    mainForm.ConnectCommand(TMainCommand::AddNewChannel, [&channelDialog] {
        channelDialog.PrepareNewChannel();
    });
    mainForm.ConnectCommand(TMainCommand::ComPortSettings, [&comportForm] {
        comportForm.show();
        comportForm.raise();
    });

    mainForm.show();
    const int exitCode = app.exec();
    TMessageSeam::Install(nullptr);
    return exitCode;
}
