#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;
class TMainForm;
class TPortRegistry;
struct StartupOptions;

// The icon in the notification area. While it is visible, minimising the main
// window takes the program off the task bar until "Restore". Where the desktop
// has no notification area the icon never shows and nothing is said.
class TTrayIcon : public QObject {
    Q_OBJECT

public:
    // Tooltips of this length or longer are not taken.
    static constexpr int ToolTipLimit = 64;

    explicit TTrayIcon(TMainForm &mainForm, QObject *parent = nullptr);
    ~TTrayIcon() override;

    bool IsVisible() const;
    void SetVisible(bool visible);
    // Shows the icon when the start-up options ask for it and it is not shown yet.
    void ApplyStartupOptions(const StartupOptions &options);

    // The channel names of every open port, each followed by a line feed.
    static QString ChannelsToolTip(const TPortRegistry &registry);
    QString ToolTip() const;

    void TrayIcon1Minimize();
    void Restore1Click();
    void Exit2Click();

    QMenu *PopupMenu() const { return popupMenu.get(); }
    bool IsMinimizedToTray() const { return minimizedToTray; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MinimizeToTray();
    void SetToolTipIfTaken(const QString &text);

    TMainForm &mainForm;
    std::unique_ptr<QMenu> popupMenu;
    QSystemTrayIcon *trayIcon1 = nullptr;
    bool minimizedToTray = false;
    bool quitOnLastWindowClosed = true;
};
