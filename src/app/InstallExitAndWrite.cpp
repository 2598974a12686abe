#include "InstallExitAndWrite.h"

#include "TAddNewDeviceForm.h"
#include "TExitSequence.h"
#include "TFormOptions.h"
#include "TFormWrite2Register.h"
#include "TGraphForm.h"
#include "TMainForm.h"
#include "TSessionEnd.h"
#include "TTrayIcon.h"

#include <QStackedWidget>

#include <memory>

namespace {

const char WriteButtonConnected[] = "kestrovaWriteButtonConnected";

void ConnectGraphWindow(QWidget *widget, TFormWrite2Register &formWrite2Register)
{
    auto *window = qobject_cast<TGraphForm *>(widget);
    if (!window || window->property(WriteButtonConnected).toBool())
        return;
    window->setProperty(WriteButtonConnected, true);
    window->SetDialogButtonsVisible(true);
    QObject::connect(window, &TGraphForm::WriteRegisterRequested, &formWrite2Register,
                     [window, &formWrite2Register] {
                         formWrite2Register.ShowForChannel(window->PortIndex(), window->SlotIndex());
                     });
}

} // namespace

void InstallExitAndWrite(TMainForm &mainForm, TPortRegistry &registry, TFormOptions &formOptions,
                         TFormWrite2Register &formWrite2Register, TAddNewDeviceForm *channelDialog,
                         TTrayIcon *trayIcon)
{
    auto exitSequence =
        std::make_shared<TExitSequence>(registry, [&formOptions] { return formOptions.AutoSaveSettings(); });
    exitSequence->SetTimer1(mainForm.Timer1());
    if (trayIcon) {
        exitSequence->SetTrayIconHider([trayIcon] {
            if (trayIcon->IsVisible())
                trayIcon->SetVisible(false);
        });
    }
    mainForm.SetCloseQuery([exitSequence] { return exitSequence->FormCloseQuery(); });
    new TSessionEnd([exitSequence] { exitSequence->EndSession(); }, [exitSequence] { exitSequence->FlushPending(); },
                    &mainForm);

    mainForm.ConnectCommand(TMainCommand::WriteSingleRegister, [&formWrite2Register] {
        formWrite2Register.show();
        formWrite2Register.raise();
        formWrite2Register.activateWindow();
    });

    if (channelDialog) {
        QObject::connect(channelDialog, &TAddNewDeviceForm::WriteRegisterClicked, &formWrite2Register,
                         [channelDialog, &formWrite2Register] {
                             formWrite2Register.ShowForChannel(channelDialog->CurrentPortIndex(),
                                                               channelDialog->CurrentSlotIndex());
                         });
    }

    // Graph windows come and go with their channels; each one is put on top
    // when it is made, which is when its button is connected.
    QStackedWidget *stack = mainForm.MainStack();
    for (int index = 0; index < stack->count(); ++index)
        ConnectGraphWindow(stack->widget(index), formWrite2Register);
    QObject::connect(stack, &QStackedWidget::currentChanged, &formWrite2Register,
                     [stack, &formWrite2Register](int index) {
                         ConnectGraphWindow(stack->widget(index), formWrite2Register);
                     });
}
