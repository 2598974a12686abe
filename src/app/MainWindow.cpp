#include "app/MainWindow.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/AppIcons.h"
#include "app/ChannelList.h"
#include "app/CommStatusBar.h"
#include "app/GradientPanel.h"
#include "app/GroupsTree.h"
#include "app/PointerHint.h"
#include "app/QuickGuide.h"
#include "app/TitleChart.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/ChannelSettings.h"
#include "config/MessageSeam.h"
#include "config/ValueScaling.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The maker's web address shown by the link label.
const QString WebAddress = QStringLiteral("www.kestrova.example");

// Workers' reports reach the screen in batches at most this often (about 30 a second).
constexpr int ReportRestMs = 33;

QFont topBarLabelFont()
{
    QFont font("Arial");
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

QLabel *spacerLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedWidth(16);
    return label;
}

// The system's long time format without a time-zone part, which a clock does not show.
QString longTimeText(const QTime &time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(time, format.trimmed());
}

// A channel's row in the channel list: its name and settings, the intervals in ms.
QStringList channelRowTexts(const ChannelSettings &settings)
{
    return {settings.channelName,
            settings.groupName,
            QString::number(settings.readInterval),
            QString::number(settings.responseTime),
            QString::number(settings.timeOut),
            settings.portId,
            QString::number(settings.slaveId),
            QString::number(functionCode(settings.function)),
            QString::number(static_cast<uint32_t>(settings.offset))};
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), carried(ReportRestMs)
{
    setObjectName("mainWindow");
    setWindowTitle("Kestrova");
    setWindowIcon(AppIcons::applicationIcon());

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName("clockTimer");
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::onClockTick);
    m_titleAnimationTimer = new QTimer(this);
    m_titleAnimationTimer->setObjectName("titleAnimationTimer");
    m_titleAnimationTimer->setInterval(50);
    connect(m_titleAnimationTimer, &QTimer::timeout, this, &MainWindow::onTitleAnimationTick);

    buildMenu();

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    setCentralWidget(central);
    buildTopBar();
    buildPages();

    m_commStatusBar = new CommStatusBar(this);
    setStatusBar(m_commStatusBar);
    // The hint of the control under the pointer, in any of the program's windows.
    connect(new PointerHint(this), &PointerHint::hintChanged, this,
            [this](const QString &hint) { m_commStatusBar->setPanelText(0, hint); });

    // The designed size, but never larger than the screen it opens on.
    QSize size(1351, 705);
    if (QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size());
        resize(size);
        move(available.center() - rect().center());
    } else {
        resize(size);
    }

    setUpWindow();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    auto makeAction = [this](const QString &text, const QString &name) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setVisible(false); // until its dialog is connected
        return action;
    };
    addChannelAction = makeAction("Add New Channel", "addChannelAction");
    addChannelAction->setIcon(AppIcons::addChannelGlyph());
    writeRegisterAction = makeAction("Write Single Register", "writeRegisterAction");
    serialPortSettingsAction = makeAction("ComPort Settings", "serialPortSettingsAction");
    optionsAction = makeAction("Options", "optionsAction");
    aboutAction = makeAction("About", "aboutAction");
    portStatisticsAction = makeAction("Port Statistics", "portStatisticsAction");
    quickGuideAction = new QAction("Quick Guide", this);
    quickGuideAction->setObjectName("quickGuideAction");
    connect(quickGuideAction, &QAction::triggered, this, &MainWindow::showQuickGuide);

    // Closing asks the exit question and puts the channels to rest, like the close button.
    exitAction = new QAction("Exit", this);
    exitAction->setObjectName("exitAction");
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenuBar *bar = menuBar();
    bar->setObjectName("mainMenu");
    QMenu *fileMenu = bar->addMenu("File");
    fileMenu->setObjectName("fileMenu");
    fileMenu->addAction(exitAction);
    bar->addAction(writeRegisterAction);
    viewMenu = bar->addMenu("View");
    viewMenu->setObjectName("viewMenu");
    viewMenu->addAction(portStatisticsAction);
    settingsMenu = bar->addMenu("Settings");
    settingsMenu->addAction(serialPortSettingsAction);
    settingsMenu->addAction(optionsAction);
    QMenu *helpMenu = bar->addMenu("Help");
    helpMenu->addAction(quickGuideAction);
    helpMenu->addAction(aboutAction);
    updateMenuVisibility();
}

void MainWindow::buildTopBar()
{
    auto *topBar = new QWidget(centralWidget());
    topBar->setObjectName("topBar");
    topBar->setFixedHeight(41);
    auto *panelLayout = new QHBoxLayout(topBar);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    auto *topBarGradient = new GradientPanel(QColor(64, 128, 128), QColor(0, 0, 255), topBar);
    topBarGradient->setObjectName("topBarGradient");
    panelLayout->addWidget(topBarGradient, 1);

    auto *layout = new QHBoxLayout(topBarGradient);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);

    // The clock and the link keep the panel's own light face: their blue texts
    // would vanish on the blue end of the gradient.
    auto *clockFace = new QWidget(topBar);
    clockFace->setObjectName("clockFace");
    auto *clockLayout = new QHBoxLayout(clockFace);
    clockLayout->setContentsMargins(6, 2, 0, 2);
    clockLayout->setSpacing(0);
    panelLayout->addWidget(clockFace);

    QFont buttonFont;
    buttonFont.setPixelSize(12);
    buttonFont.setBold(true);
    auto makeButton = [&](const QString &name, const QString &caption, const QIcon &glyph) {
        auto *button = new QToolButton(topBarGradient);
        button->setObjectName(name);
        button->setText(caption);
        button->setIcon(glyph);
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFont(buttonFont);
        button->setStyleSheet("QToolButton { color: rgb(191,205,219); border: none; padding: 2px 6px; }"
                              "QToolButton:hover { background: rgba(255,255,255,40); border-radius: 3px; }");
        layout->addWidget(button);
        return button;
    };
    openLogFileButton = makeButton("openLogFileButton", "Open Log File", AppIcons::openLogFileGlyph());
    channelListButton = makeButton("channelListButton", "Channel List", AppIcons::channelListGlyph());
    addChannelButton = makeButton("addChannelButton", "Add New Channel", AppIcons::addChannelGlyph());
    connect(openLogFileButton, &QToolButton::clicked, this, &MainWindow::showChartsPage);
    openLogFileButton->setVisible(false); // until there is a Charts page to bring to the front
    connect(channelListButton, &QToolButton::clicked, this, &MainWindow::showChannelList);
    connect(addChannelButton, &QToolButton::clicked, addChannelAction, &QAction::trigger);
    addChannelButton->setVisible(false);
    connect(addChannelAction, &QAction::changed, addChannelButton,
            [this] { addChannelButton->setVisible(addChannelAction->isVisible()); });
    layout->addStretch(1);

    const QFont clockFont = topBarLabelFont();
    clockLabel = new QLabel(clockFace);
    clockLabel->setObjectName("clockLabel");
    clockDateLabel = new QLabel(clockFace);
    clockDateLabel->setObjectName("clockDateLabel");
    for (QLabel *label : {clockLabel, clockDateLabel}) {
        label->setFont(clockFont);
        label->setStyleSheet("color: rgb(74,74,255);");
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    webLinkLabel = new QLabel(WebAddress, clockFace);
    webLinkLabel->setObjectName("webLinkLabel");
    QFont linkFont = webLinkLabel->font();
    linkFont.setUnderline(true);
    webLinkLabel->setFont(linkFont);
    webLinkLabel->setStyleSheet("color: rgb(0,0,255);");
    webLinkLabel->setCursor(Qt::PointingHandCursor);
    webLinkLabel->setToolTip("Visit our Web site !");
    webLinkLabel->setStatusTip("Visit our Web site !");
    webLinkLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    webLinkLabel->installEventFilter(this);

    clockLayout->addWidget(clockLabel);
    clockLayout->addWidget(spacerLabel(clockFace));
    clockLayout->addWidget(clockDateLabel);
    clockLayout->addWidget(spacerLabel(clockFace));
    clockLayout->addWidget(webLinkLabel);
    clockLayout->addWidget(spacerLabel(clockFace));

    centralWidget()->layout()->addWidget(topBar);
}

void MainWindow::buildPages()
{
    auto *splitter = m_sideSplitter = new QSplitter(Qt::Horizontal, centralWidget());
    splitter->setObjectName("sideSplitter");
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);

    auto *sideTabs = new QTabWidget(splitter);
    sideTabs->setObjectName("sideTabs");
    m_groupsTree = new GroupsTree(sideTabs);
    m_groupsTree->setObjectName("groupsTree");
    m_groupsTree->setPopupAction(addChannelAction);
    sideTabs->addTab(m_groupsTree, "Groups");
    sideTabs->widget(0)->setObjectName("groupsTab");
    connect(m_groupsTree, &QTreeWidget::itemSelectionChanged, this, &MainWindow::onGroupsTreeSelectionChanged);
    connect(m_groupsTree, &QTreeWidget::itemClicked, this, &MainWindow::onGroupsTreeSelectionChanged);

    pages = new QTabWidget(splitter);
    pages->setObjectName("pages");
    pages->tabBar()->hide(); // pages change only by command
    pages->setDocumentMode(true);

    auto *mainTab = new QWidget(pages);
    mainTab->setObjectName("mainTab");
    auto *mainLayout = new QVBoxLayout(mainTab);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainStack = new QStackedWidget(mainTab);
    m_mainStack->setObjectName("mainStack");
    m_titleChart = new TitleChart(m_mainStack);
    m_titleChart->installEventFilter(this);
    m_mainStack->addWidget(m_titleChart);
    mainLayout->addWidget(m_mainStack);
    pages->addTab(mainTab, "Main");

    chartsTab = new QWidget(pages);
    chartsTab->setObjectName("chartsTab");
    auto *graphLayout = new QVBoxLayout(chartsTab);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    pages->addTab(chartsTab, "Charts");

    auto *tabChannels = new QWidget(pages);
    tabChannels->setObjectName("channelListTab");
    auto *channelsLayout = new QVBoxLayout(tabChannels);
    channelsLayout->setContentsMargins(0, 0, 0, 0);
    m_channelList = new ChannelList(tabChannels);
    channelsLayout->addWidget(m_channelList);
    pages->addTab(tabChannels, "Channels");

    splitter->addWidget(sideTabs);
    splitter->addWidget(pages);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({161, 1351 - 161 - 4});
    centralWidget()->layout()->addWidget(splitter);
}

void MainWindow::setUpWindow()
{
    // Start-up options and the Charts page's axis format belong to their own windows,
    // which join when the entry sequence creates them.
    showPage(PageMainIndex);
    if (m_groupsTree->topLevelItemCount() == 0) {
        auto *root = new QTreeWidgetItem(m_groupsTree, {GroupsTree::RootText});
        root->setIcon(0, AppIcons::treeLevelIcon(0));
    }
    updateClock();
}

void MainWindow::showChannelValue(const QString &channelName, const QString &valueText)
{
    carried.post([this, channelName, valueText] { m_channelList->showChannelValue(channelName, valueText); });
}

void MainWindow::showCommMessage(const QString &text)
{
    carried.post([this, text] { setCommMessage(text); });
}

void MainWindow::setCommMessage(const QString &text)
{
    if (!text.isEmpty() || lostConnections.isEmpty()) {
        m_commStatusBar->setPanelText(1, text);
        return;
    }
    QStringList lost;
    for (const auto &[portName, message] : std::as_const(lostConnections))
        lost << message;
    m_commStatusBar->setPanelText(1, lost.join(QStringLiteral("; ")));
}

void MainWindow::showPortConnection(const QString &portName, bool connected, const QString &message)
{
    carried.post([=, this] { markPortConnection(portName, connected, message); });
}

void MainWindow::markPortConnection(const QString &portName, bool connected, const QString &message)
{
    lostConnections.removeIf([&](const auto &lost) { return lost.first == portName; });
    if (!connected)
        lostConnections.append({portName, message});
    setCommMessage(message);
    m_channelList->setPortConnected(portName, connected);
    const int port = m_portRegistry ? m_portRegistry->portIndex(portName) : -1;
    if (port < 0)
        return;
    for (int slot = 0; slot < GraphWindowTable::SlotCount; ++slot) {
        if (GraphWindow *window = graphWindowTable.at({port, slot}))
            window->setConnectionNotice(connected ? QString() : message);
    }
}

QString MainWindow::lostConnectionMessage(int portIndex) const
{
    if (!m_portRegistry || portIndex < 0 || portIndex >= m_portRegistry->portCount())
        return QString();
    const QString portName = m_portRegistry->ports().at(portIndex);
    for (const auto &[lostPort, message] : lostConnections) {
        if (lostPort == portName)
            return message;
    }
    return QString();
}

void MainWindow::breakChartCurve(const QString &title, ChannelPosition position)
{
    carried.post([=, this] {
        if (GraphWindow *window = graphWindowTable.at(position))
            window->breakCurve(title);
    });
}

void MainWindow::showChannelFault(const QString &channelName, ChannelPosition position, const QString &message)
{
    carried.post([=, this] {
        m_channelList->showChannelFault(channelName, message);
        GraphWindow *window = graphWindowTable.at(position);
        if (!window)
            return;
        const QString lost = lostConnectionMessage(position.port);
        const bool ownNotice = !message.isEmpty() && lost.isEmpty();
        window->setConnectionNotice(ownNotice ? channelName + QStringLiteral(" : ") + message : lost);
    });
}

void MainWindow::feedChartPoint(const QString &title, ChannelPosition position, const Sample &sample)
{
    carried.post([=, this] {
        if (GraphWindow *window = graphWindowTable.at(position))
            window->feedChartPoint(title, sample, curveColour(*window, title));
    });
}

uint32_t MainWindow::curveColour(const GraphWindow &window, const QString &channelName) const
{
    if (const ChartSeries *curve = window.chartModel()->findSeriesByTitle(channelName))
        return curve->colour();
    const std::optional<ChannelPosition> source =
        m_portRegistry ? m_portRegistry->findChannel(channelName) : std::nullopt;
    return source ? graphWindowTable.colours(*source).point : 0;
}

void MainWindow::addChannelRow(const ChannelSettings &settings)
{
    m_channelList->addRow(channelRowTexts(settings), settings.scaling.unit);
}

void MainWindow::updateChannelRow(const ChannelSettings &settings)
{
    m_channelList->updateRows(channelRowTexts(settings), settings.scaling.unit);
}

void MainWindow::removeChannelRows(const QString &channelName)
{
    m_channelList->removeRows(channelName);
}

int MainWindow::addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName)
{
    return m_groupsTree->addChannelNode(position, groupName, channelName);
}

void MainWindow::removeChannelNode(int nodeId)
{
    m_groupsTree->removeChannelNode(nodeId);
}

GraphWindow *MainWindow::createChannelGraphWindow(const QString &channelName, ChannelPosition position)
{
    if (!GraphWindowTable::inRange(position))
        return nullptr;
    auto *window = new GraphWindow(m_mainStack);
    graphWindowTable.set(position, window);
    window->setPortIndex(position.port);
    window->setSlotIndex(position.slot);
    window->setChannelName(channelName);
    window->setTitle(channelName);
    window->resize(700, 400);
    window->setWindowFlags(Qt::Widget); // docked: no border of its own
    if (const ChannelSlot *slot = m_portRegistry ? m_portRegistry->slotAt(position) : nullptr)
        window->chart()->setLeftAxisTitle(valueAxisTitle(slot->titleName, slot->scaling.unit));
    window->setConnectionNotice(lostConnectionMessage(position.port));
    if (!m_graphSplitterState.isEmpty())
        window->restoreSplitterState(m_graphSplitterState);
    m_mainStack->addWidget(window);
    putInFront(window);
    return window;
}

void MainWindow::putInFront(QWidget *window)
{
    // Each change of the page's front walks every window on it. Before the main
    // window first shows nothing is painted, and the start-up loader makes
    // hundreds of windows: only the last of them goes to the front, at the show.
    if (!firstShowDone) {
        frontAtFirstShow = window;
        return;
    }
    m_mainStack->setCurrentWidget(window);
}

QByteArray MainWindow::graphSplitterState() const
{
    if (const auto *top = qobject_cast<const GraphWindow *>(m_mainStack->currentWidget()))
        return top->splitterState();
    return m_graphSplitterState;
}

void MainWindow::setGraphSplitterState(const QByteArray &state)
{
    m_graphSplitterState = state;
}

void MainWindow::bringGraphWindowToFront(ChannelPosition position)
{
    if (GraphWindow *window = graphWindowTable.at(position))
        putInFront(window);
}

GraphWindow *MainWindow::graphWindow(ChannelPosition position) const
{
    return graphWindowTable.at(position);
}

void MainWindow::showSelectedChannel()
{
    const QList<QTreeWidgetItem *> selected = m_groupsTree->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *node = selected.first();
    if (const auto info = GroupsTree::nodeInfoOf(node))
        bringGraphWindowToFront(info->position);
    m_commStatusBar->setPanelText(0, node->text(0));
}

void MainWindow::onGroupsTreeSelectionChanged()
{
    showPage(PageMainIndex);
    showSelectedChannel();
}

void MainWindow::updateClock()
{
    clockDateLabel->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    clockLabel->setText(longTimeText(QTime::currentTime()));
}

void MainWindow::onClockTick()
{
    updateClock();
    if (!m_portRegistry || !m_portRegistry->isStartupLoaded())
        return;
    for (int i = 0; i < m_portRegistry->portCount(); ++i) {
        const PortWorker *thread = m_portRegistry->worker(i);
        if (!thread || thread->errorCount.load(std::memory_order_acquire) <= 0)
            continue;
        if (++m_messageClearingCounter > 2) {
            m_messageClearingCounter = 0;
            setCommMessage(QString());
        }
    }
}

void MainWindow::onTitleAnimationTick()
{
    // Behind a graph window nobody sees it move; it goes on where it stopped.
    if (m_titleChart->isVisible())
        m_titleChart->step();
}

// The animation's timer runs only while the title chart can be seen: behind a graph
// window or another page a step would do nothing but wake the program 20 times a second.
void MainWindow::followTitleChartVisibility(bool seen)
{
    if (!seen)
        m_titleAnimationTimer->stop();
    else if (firstShowDone && !titleAnimationStopped && !m_titleAnimationTimer->isActive())
        m_titleAnimationTimer->start();
}

void MainWindow::stopTitleAnimation()
{
    titleAnimationStopped = true;
    m_titleAnimationTimer->stop();
}

void MainWindow::setPortRegistry(PortRegistry *registry)
{
    m_portRegistry = registry;
}

void MainWindow::setChartsPage(QWidget *page)
{
    page->setParent(chartsTab);
    chartsTab->layout()->addWidget(page);
    openLogFileButton->setVisible(true);
}

QAction *MainWindow::commandAction(MainCommand command) const
{
    switch (command) {
    case MainCommand::AddNewChannel:
        return addChannelAction;
    case MainCommand::WriteSingleRegister:
        return writeRegisterAction;
    case MainCommand::ComPortSettings:
        return serialPortSettingsAction;
    case MainCommand::Options:
        return optionsAction;
    case MainCommand::About:
        return aboutAction;
    case MainCommand::PortStatistics:
        return portStatisticsAction;
    }
    return nullptr;
}

void MainWindow::connectCommand(MainCommand command, std::function<void()> handler)
{
    QAction *action = commandAction(command);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    action->setVisible(true);
    updateMenuVisibility();
}

void MainWindow::updateMenuVisibility()
{
    settingsMenu->menuAction()->setVisible(serialPortSettingsAction->isVisible() || optionsAction->isVisible());
    viewMenu->menuAction()->setVisible(portStatisticsAction->isVisible());
}

void MainWindow::setCloseQuery(std::function<bool()> canClose)
{
    closeQuery = std::move(canClose);
}

void MainWindow::showPage(Page page)
{
    pages->setCurrentIndex(page);
}

MainWindow::Page MainWindow::currentPage() const
{
    return static_cast<Page>(pages->currentIndex());
}

void MainWindow::showChartsPage()
{
    showPage(PageChartsIndex);
}

void MainWindow::showChannelList()
{
    showPage(PageChannelsIndex);
}

void MainWindow::showQuickGuide()
{
    const QString guide = quickGuidePath(QCoreApplication::applicationDirPath());
    if (guide.isEmpty()) // a missing guide shows nothing
        return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        MessageSeam::current().show(QStringLiteral("Error"),
                                    QStringLiteral("No program here opens PDF files. The Quick Guide is %1; open it "
                                                   "with a PDF viewer.")
                                        .arg(QDir::toNativeSeparators(guide)));
}

void MainWindow::openWebAddress()
{
    const QUrl url = QUrl::fromUserInput(webLinkLabel->text());
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
        QDesktopServices::openUrl(url);
}

bool MainWindow::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        // The hint of the control under the pointer replaces the node text in panel 0.
        m_commStatusBar->setPanelText(0, static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_titleChart && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        followTitleChartVisibility(e->type() == QEvent::Show);
    if (watched == webLinkLabel && e->type() == QEvent::MouseButtonRelease) {
        openWebAddress();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (firstShowDone)
        return;
    firstShowDone = true;
    if (frontAtFirstShow)
        m_mainStack->setCurrentWidget(frontAtFirstShow);
    emit firstShown();
    m_clockTimer->start();
    followTitleChartVisibility(m_titleChart->isVisible());
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (closeQuery && !closeQuery()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}
