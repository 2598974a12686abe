#include "TTrayIcon.h"

#include "AppIcons.h"
#include "StartupOptions.h"
#include "TMainForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TTrayIcon::TTrayIcon(TMainForm &form, QObject *parent)
    : QObject(parent), mainForm(form), popupMenu(std::make_unique<QMenu>())
{
    popupMenu->setObjectName("PopupMenu1");
    QAction *restore = popupMenu->addAction(QStringLiteral("Restore"));
    restore->setObjectName("Restore1");
    QAction *exit = popupMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName("Exit2");
    connect(restore, &QAction::triggered, this, &TTrayIcon::Restore1Click);
    connect(exit, &QAction::triggered, this, &TTrayIcon::Exit2Click);

    trayIcon1 = new QSystemTrayIcon(AppIcons::ApplicationIcon(), this);
    trayIcon1->setObjectName("TrayIcon1");
    trayIcon1->setToolTip(QStringLiteral("Kestrova"));
    trayIcon1->setContextMenu(popupMenu.get());
    connect(trayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            Restore1Click();
    });

    mainForm.installEventFilter(this);
}

TTrayIcon::~TTrayIcon()
{
    mainForm.removeEventFilter(this);
}

bool TTrayIcon::IsVisible() const
{
    return trayIcon1->isVisible();
}

void TTrayIcon::SetVisible(bool visible)
{
    if (visible && !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // Without the icon a program hidden in the tray could never come back.
    if (!visible && minimizedToTray)
        Restore1Click();
    trayIcon1->setVisible(visible);
}

void TTrayIcon::ApplyStartupOptions(const StartupOptions &options)
{
    if (options.HideIconTray && !IsVisible())
        SetVisible(true);
}

QString TTrayIcon::ChannelsToolTip(const TPortRegistry &registry)
{
    QString text;
    for (qsizetype i = 0; i < registry.PortList.size(); ++i) {
        const TSeriThread *thread = registry.ThreadTable[i];
        if (!thread || thread->PortOpen.load(std::memory_order_acquire) == 0)
            continue;
        for (const QString &name : registry.ChannelNames[i].list()) {
            if (!name.isEmpty()) // a freed slot is no channel
                text += name + QLatin1Char('\n');
        }
    }
    return text;
}

QString TTrayIcon::ToolTip() const
{
    return trayIcon1->toolTip();
}

void TTrayIcon::SetToolTipIfTaken(const QString &text)
{
    if (text != trayIcon1->toolTip() && text.size() < ToolTipLimit)
        trayIcon1->setToolTip(text);
}

void TTrayIcon::TrayIcon1Minimize()
{
    if (const TPortRegistry *registry = mainForm.PortRegistry())
        SetToolTipIfTaken(ChannelsToolTip(*registry));
}

void TTrayIcon::MinimizeToTray()
{
    if (!IsVisible() || !mainForm.isMinimized())
        return;
    minimizedToTray = true;
    // With the main window hidden, closing any other window must not end the
    // program behind the exit sequence's back.
    quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    mainForm.hide();
    TrayIcon1Minimize();
}

void TTrayIcon::Restore1Click()
{
    if (minimizedToTray) {
        minimizedToTray = false;
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    }
    mainForm.setWindowState((mainForm.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    mainForm.show();
    mainForm.raise();
    mainForm.activateWindow();
}

void TTrayIcon::Exit2Click()
{
    const bool wasInTray = minimizedToTray;
    if (wasInTray)
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    // A hidden window's close does not count as the last window closing, so the
    // accepted close ends the program itself.
    if (mainForm.close()) {
        minimizedToTray = false;
        if (wasInTray)
            QCoreApplication::quit();
        return;
    }
    if (wasInTray)
        QApplication::setQuitOnLastWindowClosed(false);
}

bool TTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &mainForm && event->type() == QEvent::WindowStateChange && IsVisible()
        && mainForm.isMinimized()) {
        // Hide after the state change has been handled, not inside it.
        QTimer::singleShot(0, this, &TTrayIcon::MinimizeToTray);
    }
    return QObject::eventFilter(watched, event);
}
