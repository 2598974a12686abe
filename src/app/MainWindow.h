#pragma once

#include "acquisition/polling/EngineReport.h"
#include "app/GraphWindowTable.h"
#include "app/PacedCallQueue.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
struct ChannelSettings;
class ChannelList;
class CommStatusBar;
class GraphWindow;
class GroupsTree;
class PortRegistry;
class TitleChart;

// Commands of the menu, the top bar and the tree's pop-up whose dialogs are
// provided by other parts of the program. Each stays hidden until connected.
enum class MainCommand { AddNewChannel, WriteSingleRegister, ComPortSettings, Options, About, PortStatistics };

// The main window: top bar, groups tree, the three pages (graph windows with the
// title chart, the Charts page, the channel list) and the status bar. It is also
// the engine's report target: calls from worker threads are carried over to the
// GUI thread and applied there in the order they were made.
class MainWindow : public QMainWindow, public EngineReport {
    Q_OBJECT

public:
    enum Page { PageMainIndex = 0, PageChartsIndex = 1, PageChannelsIndex = 2 };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // EngineReport; safe from any thread.
    void showChannelValue(const QString &channelName, const QString &valueText) override;
    void showCommMessage(const QString &text) override;
    // A lost port stays in sight until it is back: its status text comes back to
    // the message panel whenever that would be empty, its channels' rows show
    // "NO CONNECTION" instead of a value, and their graph windows say so above the chart.
    void showPortConnection(const QString &portName, bool connected, const QString &message) override;
    void breakChartCurve(const QString &title, ChannelPosition window) override;
    // A channel whose answers keep failing shows its fault in its row and above its
    // graph window (a lost port's notice comes first) until it answers again.
    void showChannelFault(const QString &channelName, ChannelPosition window, const QString &message) override;
    void feedChartPoint(const QString &title, ChannelPosition window, const Sample &sample) override;

    // Channel list.
    void addChannelRow(const ChannelSettings &settings);
    // The settings columns of the channel's row, after the channel was edited.
    void updateChannelRow(const ChannelSettings &settings);
    void removeChannelRows(const QString &channelName);

    // Groups tree and graph windows.
    int addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName);
    void removeChannelNode(int nodeId);
    // Makes the channel's graph window, docks it into page 'Main' and puts it on top.
    GraphWindow *createChannelGraphWindow(const QString &channelName, ChannelPosition position);
    void bringGraphWindowToFront(ChannelPosition position);
    void showSelectedChannel();
    GraphWindow *graphWindow(ChannelPosition position) const;
    // The channels' graph windows and chart colours.
    GraphWindowTable &graphWindows() { return graphWindowTable; }

    // Timers: clockTimer the clock and message clearing, titleAnimationTimer the title chart animation.
    void updateClock();
    void onClockTick();
    void onTitleAnimationTick();
    // Stops the title chart for good (the operator started a channel).
    void stopTitleAnimation();
    QTimer *clockTimer() const { return m_clockTimer; }
    QTimer *titleAnimationTimer() const { return m_titleAnimationTimer; }
    int messageClearingCounter() const { return m_messageClearingCounter; }

    // Wiring done by the entry sequence.
    void setPortRegistry(PortRegistry *registry);
    PortRegistry *portRegistry() const { return m_portRegistry; }
    void setChartsPage(QWidget *page);
    void connectCommand(MainCommand command, std::function<void()> handler);
    QAction *commandAction(MainCommand command) const;
    // Asked when the window is closed; false keeps it open.
    void setCloseQuery(std::function<bool()> canClose);

    void showPage(Page page);
    Page currentPage() const;

    ChannelList *channelList() const { return m_channelList; }
    GroupsTree *groupsTree() const { return m_groupsTree; }
    CommStatusBar *commStatusBar() const { return m_commStatusBar; }
    TitleChart *titleChart() const { return m_titleChart; }
    QStackedWidget *mainStack() const { return m_mainStack; }
    QSplitter *sideSplitter() const { return m_sideSplitter; }

    // How graph windows share their height between chart and grid: the window on
    // top shows the current share; new windows start with the one set here.
    QByteArray graphSplitterState() const;
    void setGraphSplitterState(const QByteArray &state);

signals:
    // The window is shown for the first time; stored settings are read now.
    void firstShown();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopBar();
    void buildMenu();
    void buildPages();
    void setUpWindow();
    void updateMenuVisibility();
    void putInFront(QWidget *window);
    // The colour of the channel's curve in the window: the curve's own, or for a new
    // curve the point colour of the channel of that name.
    uint32_t curveColour(const GraphWindow &window, const QString &channelName) const;
    void followTitleChartVisibility(bool seen);
    // The message panel shows `text`; an empty text gives way to the lost ports' texts.
    void setCommMessage(const QString &text);
    void markPortConnection(const QString &portName, bool connected, const QString &message);
    // The status text of a port whose connection is lost; empty while it is connected.
    QString lostConnectionMessage(int portIndex) const;

    void showChartsPage();
    void showChannelList();
    void showQuickGuide();
    void openWebAddress();
    void onGroupsTreeSelectionChanged();

    // Workers' calls on their way to the GUI thread, applied in batches about 30
    // times a second: at the pace of the charts' redraws, which follow each batch.
    PacedCallQueue carried;

    GraphWindowTable graphWindowTable;
    PortRegistry *m_portRegistry = nullptr;
    std::function<bool()> closeQuery;

    QTimer *m_clockTimer = nullptr;
    QTimer *m_titleAnimationTimer = nullptr;
    bool firstShowDone = false;
    QPointer<QWidget> frontAtFirstShow;
    bool titleAnimationStopped = false;
    int m_messageClearingCounter = 0;
    // The ports whose connection is lost, in the order lost, with their status texts.
    QList<std::pair<QString, QString>> lostConnections;

    QLabel *clockLabel = nullptr;
    QLabel *clockDateLabel = nullptr;
    QLabel *webLinkLabel = nullptr;
    QToolButton *openLogFileButton = nullptr;
    QToolButton *channelListButton = nullptr;
    QToolButton *addChannelButton = nullptr;
    QTabWidget *pages = nullptr;
    QWidget *chartsTab = nullptr;
    QStackedWidget *m_mainStack = nullptr;
    ChannelList *m_channelList = nullptr;
    GroupsTree *m_groupsTree = nullptr;
    CommStatusBar *m_commStatusBar = nullptr;
    TitleChart *m_titleChart = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *viewMenu = nullptr;

    QAction *addChannelAction = nullptr;
    QAction *writeRegisterAction = nullptr;
    QAction *serialPortSettingsAction = nullptr;
    QAction *optionsAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *portStatisticsAction = nullptr;
    QAction *quickGuideAction = nullptr;
    QAction *exitAction = nullptr;
    QSplitter *m_sideSplitter = nullptr;
    QByteArray m_graphSplitterState;
};
