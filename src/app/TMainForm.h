#pragma once

#include "TEngineReport.h"
#include "TGraphWindowTable.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
struct ChannelSettings;
class TChannelList;
class TCommStatusBar;
class TGraphForm;
class TGroupsTree;
class TPortRegistry;
class TTitleChart;

// Commands of the menu, the top bar and the tree's pop-up whose dialogs are
// provided by other parts of the program. Each stays hidden until connected.
enum class TMainCommand { AddNewChannel, WriteSingleRegister, ComPortSettings, Options, About };

// The main window: top bar, groups tree, the three pages (graph windows with the
// title chart, the Charts page, the channel list) and the status bar. It is also
// the engine's report target: calls from worker threads are carried over to the
// GUI thread and applied there in the order they were made.
class TMainForm : public QMainWindow, public TEngineReport {
    Q_OBJECT

public:
    enum Page { PageMainIndex = 0, PageChartsIndex = 1, PageChannelsIndex = 2 };

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // TEngineReport; safe from any thread.
    void ShowChannelValue(const QString &channelName, const QString &valueText) override;
    void ShowCommMessage(const QString &text) override;
    void FeedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y,
                        const QString &label, uint32_t colour) override;

    // Channel list.
    void AddChannelRow(const ChannelSettings &settings);
    void RemoveChannelRows(const QString &channelName);

    // Groups tree and graph windows.
    int AddChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName);
    void RemoveChannelNode(int nodeId);
    // Makes the channel's graph window, docks it into page 'Main' and puts it on top.
    TGraphForm *CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex);
    void BringGraphWindowToFront(int slotIndex, int portIndex);
    void ShowSelectedChannel();
    TGraphForm *GraphWindow(int portIndex, int slotIndex) const;

    // Timers: Timer1 the clock and message clearing, Timer2 the title chart animation.
    void UpdateClock();
    void Timer1Timer();
    void Timer2Timer();
    // Stops the title chart for good (the operator started a channel).
    void StopTitleAnimation();
    QTimer *Timer1() const { return timer1; }
    QTimer *Timer2() const { return timer2; }
    int MessageClearingCounter() const { return messageClearingCounter; }

    // Wiring done by the entry sequence.
    void SetPortRegistry(TPortRegistry *registry);
    TPortRegistry *PortRegistry() const { return portRegistry; }
    void SetChartsPage(QWidget *page);
    void ConnectCommand(TMainCommand command, std::function<void()> handler);
    QAction *CommandAction(TMainCommand command) const;
    // Asked when the window is closed; false keeps it open.
    void SetCloseQuery(std::function<bool()> canClose);

    void ShowPage(Page page);
    Page CurrentPage() const;

    TChannelList *ListViewMain() const { return listViewMain; }
    TGroupsTree *TreeView1() const { return treeView1; }
    TCommStatusBar *StatusBar1() const { return statusBar1; }
    TTitleChart *TitleChart() const { return titleChart; }
    QStackedWidget *MainStack() const { return mainStack; }

signals:
    // The window is shown for the first time; stored settings are read now.
    void FormShown();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildTopBar();
    void BuildMenu();
    void BuildPages();
    void FormCreate();
    void UpdateMenuVisibility();
    void CarryOver(std::function<void()> apply);

    void SpeedButton4Click();
    void SpeedButton1Click();
    void QuickGuideClick();
    void Label1Click();
    void TreeView1Change();

    TGraphWindowTable graphWindowTable;
    TPortRegistry *portRegistry = nullptr;
    std::function<bool()> closeQuery;

    QTimer *timer1 = nullptr;
    QTimer *timer2 = nullptr;
    bool firstShowDone = false;
    bool titleAnimationStopped = false;
    int messageClearingCounter = 0;

    QLabel *lbTime = nullptr;
    QLabel *label2 = nullptr;
    QLabel *label1 = nullptr;
    QToolButton *speedButton4 = nullptr;
    QToolButton *speedButton1 = nullptr;
    QToolButton *speedButton2 = nullptr;
    QTabWidget *pageMain = nullptr;
    QWidget *tabGraph = nullptr;
    QStackedWidget *mainStack = nullptr;
    TChannelList *listViewMain = nullptr;
    TGroupsTree *treeView1 = nullptr;
    TCommStatusBar *statusBar1 = nullptr;
    TTitleChart *titleChart = nullptr;
    QMenu *settingsMenu = nullptr;

    QAction *actionAddNewChannel = nullptr;
    QAction *actionWriteRegister = nullptr;
    QAction *actionComPortSettings = nullptr;
    QAction *actionOptions = nullptr;
    QAction *actionAbout = nullptr;
    QAction *actionQuickGuide = nullptr;
};
