#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;
class MainWindow;
class PortRegistry;
struct StartupOptions;

// The icon in the notification area. While it is visible, minimising the main
// window takes the program off the task bar until "Restore". Where the desktop
// has no notification area the icon never shows and nothing is said.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    // Tooltips of this length or longer are not taken.
    static constexpr int ToolTipLimit = 64;

    explicit TrayIcon(MainWindow &mainWindow, QObject *parent = nullptr);
    ~TrayIcon() override;

    bool isVisible() const;
    void setVisible(bool visible);
    // Shows the icon when the start-up options ask for it and it is not shown yet.
    void applyStartupOptions(const StartupOptions &options);

    // The channel names of every open port, each followed by a line feed.
    static QString channelsToolTip(const PortRegistry &registry);
    QString toolTip() const;

    void onWindowMinimized();
    void restoreFromTray();
    void exitProgram();

    QMenu *trayMenu() const { return m_trayMenu.get(); }
    bool isMinimizedToTray() const { return minimizedToTray; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void minimizeToTray();
    void setToolTipIfTaken(const QString &text);

    MainWindow &mainWindow;
    std::unique_ptr<QMenu> m_trayMenu;
    QSystemTrayIcon *systemTrayIcon = nullptr;
    bool minimizedToTray = false;
    bool quitOnLastWindowClosed = true;
};
