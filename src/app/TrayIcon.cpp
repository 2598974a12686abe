#include "app/TrayIcon.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/AppIcons.h"
#include "app/MainWindow.h"
#include "config/StartupOptions.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TrayIcon::TrayIcon(MainWindow &form, QObject *parent)
    : QObject(parent), mainWindow(form), m_trayMenu(std::make_unique<QMenu>())
{
    m_trayMenu->setObjectName("trayMenu");
    QAction *restore = m_trayMenu->addAction(QStringLiteral("Restore"));
    restore->setObjectName("restoreAction");
    QAction *exit = m_trayMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName("exitAction");
    connect(restore, &QAction::triggered, this, &TrayIcon::restoreFromTray);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitProgram);

    systemTrayIcon = new QSystemTrayIcon(AppIcons::applicationIcon(), this);
    systemTrayIcon->setObjectName("systemTrayIcon");
    systemTrayIcon->setToolTip(QStringLiteral("Kestrova"));
    systemTrayIcon->setContextMenu(m_trayMenu.get());
    connect(systemTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A click or a double click brings the program back.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            restoreFromTray();
    });

    mainWindow.installEventFilter(this);
}

TrayIcon::~TrayIcon()
{
    mainWindow.removeEventFilter(this);
}

bool TrayIcon::isVisible() const
{
    return systemTrayIcon->isVisible();
}

void TrayIcon::setVisible(bool visible)
{
    if (visible && !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // Without the icon a program hidden in the tray could never come back.
    if (!visible && minimizedToTray)
        restoreFromTray();
    systemTrayIcon->setVisible(visible);
}

void TrayIcon::applyStartupOptions(const StartupOptions &options)
{
    if (options.hideIconTray && !isVisible())
        setVisible(true);
}

QString TrayIcon::channelsToolTip(const PortRegistry &registry)
{
    QString text;
    for (int i = 0; i < registry.portCount(); ++i) {
        const PortWorker *thread = registry.worker(i);
        if (!thread || thread->portOpen.load(std::memory_order_acquire) == 0)
            continue;
        for (const QString &name : registry.channelNames(i).list()) {
            if (!name.isEmpty()) // a freed slot is no channel
                text += name + QLatin1Char('\n');
        }
    }
    return text;
}

QString TrayIcon::toolTip() const
{
    return systemTrayIcon->toolTip();
}

void TrayIcon::setToolTipIfTaken(const QString &text)
{
    if (text != systemTrayIcon->toolTip() && text.size() < ToolTipLimit)
        systemTrayIcon->setToolTip(text);
}

void TrayIcon::onWindowMinimized()
{
    if (const PortRegistry *registry = mainWindow.portRegistry())
        setToolTipIfTaken(channelsToolTip(*registry));
}

void TrayIcon::minimizeToTray()
{
    if (!isVisible() || !mainWindow.isMinimized())
        return;
    minimizedToTray = true;
    // With the main window hidden, closing any other window must not end the
    // program behind the exit sequence's back.
    quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow.hide();
    onWindowMinimized();
}

void TrayIcon::restoreFromTray()
{
    if (minimizedToTray) {
        minimizedToTray = false;
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    }
    mainWindow.setWindowState((mainWindow.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    mainWindow.show();
    mainWindow.raise();
    mainWindow.activateWindow();
}

void TrayIcon::exitProgram()
{
    const bool wasInTray = minimizedToTray;
    if (wasInTray)
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    // A hidden window's close does not count as the last window closing, so the
    // accepted close ends the program itself.
    if (mainWindow.close()) {
        minimizedToTray = false;
        if (wasInTray)
            QCoreApplication::quit();
        return;
    }
    if (wasInTray)
        QApplication::setQuitOnLastWindowClosed(false);
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &mainWindow && event->type() == QEvent::WindowStateChange && isVisible()
        && mainWindow.isMinimized()) {
        // Hide after the state change has been handled, not inside it.
        QTimer::singleShot(0, this, &TrayIcon::minimizeToTray);
    }
    return QObject::eventFilter(watched, event);
}
