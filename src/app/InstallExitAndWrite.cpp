#include "app/InstallExitAndWrite.h"

#include "app/ExitSequence.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/SessionEnd.h"
#include "app/TrayIcon.h"
#include "channels/ChannelDialog.h"
#include "channels/RegisterWriteDialog.h"
#include "charts/windows/GraphWindow.h"

#include <QStackedWidget>

#include <memory>

namespace {

const char WriteButtonConnected[] = "kestrovaWriteButtonConnected";

void connectGraphWindow(QWidget *widget, RegisterWriteDialog &formWrite2Register)
{
    auto *window = qobject_cast<GraphWindow *>(widget);
    if (!window || window->property(WriteButtonConnected).toBool())
        return;
    window->setProperty(WriteButtonConnected, true);
    window->setDialogButtonsVisible(true);
    QObject::connect(window, &GraphWindow::writeRegisterRequested, &formWrite2Register,
                     [window, &formWrite2Register] {
                         formWrite2Register.showForChannel({window->portIndex(), window->slotIndex()});
                     });
}

} // namespace

void installExitAndWrite(MainWindow &mainWindow, PortRegistry &registry, OptionsDialog &formOptions,
                         RegisterWriteDialog &formWrite2Register, ChannelDialog *channelDialog,
                         TrayIcon *trayIcon)
{
    auto exitSequence =
        std::make_shared<ExitSequence>(registry, [&formOptions] { return formOptions.autoSaveSettings(); });
    exitSequence->setClockTimer(mainWindow.clockTimer());
    if (trayIcon) {
        exitSequence->setTrayIconHider([trayIcon] {
            if (trayIcon->isVisible())
                trayIcon->setVisible(false);
        });
    }
    mainWindow.setCloseQuery([exitSequence] { return exitSequence->canClose(); });
    new SessionEnd([exitSequence] { exitSequence->endSession(); }, [exitSequence] { exitSequence->flushPending(); },
                    &mainWindow);

    formWrite2Register.setAnchorWindow(&mainWindow);
    mainWindow.connectCommand(MainCommand::WriteSingleRegister, [&formWrite2Register] {
        formWrite2Register.show();
        formWrite2Register.raise();
        formWrite2Register.activateWindow();
    });

    if (channelDialog) {
        QObject::connect(channelDialog, &ChannelDialog::writeRegisterClicked, &formWrite2Register,
                         [channelDialog, &formWrite2Register] {
                             formWrite2Register.showForChannel(
                                 channelDialog->currentChannel().value_or(ChannelPosition{}));
                         });
    }

    // Graph windows come and go with their channels; each one is put on top
    // when it is made, which is when its button is connected.
    QStackedWidget *stack = mainWindow.mainStack();
    for (int index = 0; index < stack->count(); ++index)
        connectGraphWindow(stack->widget(index), formWrite2Register);
    QObject::connect(stack, &QStackedWidget::currentChanged, &formWrite2Register,
                     [stack, &formWrite2Register](int index) {
                         connectGraphWindow(stack->widget(index), formWrite2Register);
                     });
}
