#include "AppIcons.h"
#include "SingleInstance.h"
#include "TMainForm.h"
#include "TMessageBoxSeam.h"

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
    // the channels report to it.
    TMainForm mainForm;

    // The other windows are created here, once, in this order: options, channel
    // dialog (its creation loads and starts the stored channels), about box,
    // serial port dialog, chart management, register write, Ethernet nodes.

    mainForm.show();
    const int exitCode = app.exec();
    TMessageSeam::Install(nullptr);
    return exitCode;
}
