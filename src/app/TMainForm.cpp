#include "TMainForm.h"

#include "AppIcons.h"
#include "ChannelSettings.h"
#include "TChannelList.h"
#include "TChartView.h"
#include "TCommStatusBar.h"
#include "TGradientPanel.h"
#include "TGraphForm.h"
#include "TGroupsTree.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TTitleChart.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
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
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The maker's web address shown by the link label.
const QString WebAddress = QStringLiteral("www.kestrova.example");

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

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle("Kestrova");
    setWindowIcon(AppIcons::ApplicationIcon());

    timer1 = new QTimer(this);
    timer1->setObjectName("Timer1");
    timer1->setInterval(1000);
    connect(timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    timer2 = new QTimer(this);
    timer2->setObjectName("Timer2");
    timer2->setInterval(50);
    connect(timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);

    BuildMenu();

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    setCentralWidget(central);
    BuildTopBar();
    BuildPages();

    statusBar1 = new TCommStatusBar(this);
    setStatusBar(statusBar1);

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

    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildMenu()
{
    auto makeAction = [this](const QString &text, const QString &name) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setVisible(false); // until its dialog is connected
        return action;
    };
    actionAddNewChannel = makeAction("Add New Channel", "PopAddNewDevice");
    actionAddNewChannel->setIcon(AppIcons::AddChannelGlyph());
    actionWriteRegister = makeAction("Write Single Register", "WriteSingleRegister");
    actionComPortSettings = makeAction("ComPort Settings", "ComPortSettings");
    actionOptions = makeAction("Options", "Options");
    actionAbout = makeAction("About", "About");
    actionQuickGuide = new QAction("Quick Guide", this);
    actionQuickGuide->setObjectName("QuickGuide");
    connect(actionQuickGuide, &QAction::triggered, this, &TMainForm::QuickGuideClick);

    QMenuBar *bar = menuBar();
    bar->setObjectName("MainMenu1");
    bar->addAction(actionWriteRegister);
    settingsMenu = bar->addMenu("Settings");
    settingsMenu->addAction(actionComPortSettings);
    settingsMenu->addAction(actionOptions);
    QMenu *helpMenu = bar->addMenu("Help");
    helpMenu->addAction(actionQuickGuide);
    helpMenu->addAction(actionAbout);
    UpdateMenuVisibility();
}

void TMainForm::BuildTopBar()
{
    auto *panel1 = new QWidget(centralWidget());
    panel1->setObjectName("Panel1");
    panel1->setFixedHeight(41);
    auto *panelLayout = new QHBoxLayout(panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    auto *draw3D1 = new TGradientPanel(QColor(64, 128, 128), QColor(0, 0, 255), panel1);
    draw3D1->setObjectName("Draw3D1");
    panelLayout->addWidget(draw3D1, 1);

    auto *layout = new QHBoxLayout(draw3D1);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);

    // The clock and the link keep the panel's own light face: their blue texts
    // would vanish on the blue end of the gradient.
    auto *clockFace = new QWidget(panel1);
    clockFace->setObjectName("ClockFace");
    auto *clockLayout = new QHBoxLayout(clockFace);
    clockLayout->setContentsMargins(6, 2, 0, 2);
    clockLayout->setSpacing(0);
    panelLayout->addWidget(clockFace);

    QFont buttonFont;
    buttonFont.setPixelSize(12);
    buttonFont.setBold(true);
    auto makeButton = [&](const QString &name, const QString &caption, const QIcon &glyph) {
        auto *button = new QToolButton(draw3D1);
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
    speedButton4 = makeButton("SpeedButton4", "Open Log File", AppIcons::OpenLogFileGlyph());
    speedButton1 = makeButton("SpeedButton1", "Channel List", AppIcons::ChannelListGlyph());
    speedButton2 = makeButton("SpeedButton2", "Add New Channel", AppIcons::AddChannelGlyph());
    connect(speedButton4, &QToolButton::clicked, this, &TMainForm::SpeedButton4Click);
    speedButton4->setVisible(false); // until there is a Charts page to bring to the front
    connect(speedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
    connect(speedButton2, &QToolButton::clicked, actionAddNewChannel, &QAction::trigger);
    speedButton2->setVisible(false);
    connect(actionAddNewChannel, &QAction::changed, speedButton2,
            [this] { speedButton2->setVisible(actionAddNewChannel->isVisible()); });
    layout->addStretch(1);

    const QFont clockFont = topBarLabelFont();
    lbTime = new QLabel(clockFace);
    lbTime->setObjectName("LbTime");
    label2 = new QLabel(clockFace);
    label2->setObjectName("Label2");
    for (QLabel *label : {lbTime, label2}) {
        label->setFont(clockFont);
        label->setStyleSheet("color: rgb(74,74,255);");
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    label1 = new QLabel(WebAddress, clockFace);
    label1->setObjectName("Label1");
    QFont linkFont = label1->font();
    linkFont.setUnderline(true);
    label1->setFont(linkFont);
    label1->setStyleSheet("color: rgb(0,0,255);");
    label1->setCursor(Qt::PointingHandCursor);
    label1->setToolTip("Visit our Web site !");
    label1->setStatusTip("Visit our Web site !");
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1->installEventFilter(this);

    clockLayout->addWidget(lbTime);
    clockLayout->addWidget(spacerLabel(clockFace));
    clockLayout->addWidget(label2);
    clockLayout->addWidget(spacerLabel(clockFace));
    clockLayout->addWidget(label1);
    clockLayout->addWidget(spacerLabel(clockFace));

    centralWidget()->layout()->addWidget(panel1);
}

void TMainForm::BuildPages()
{
    auto *splitter = new QSplitter(Qt::Horizontal, centralWidget());
    splitter->setObjectName("Splitter1");
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);

    auto *pageControl1 = new QTabWidget(splitter);
    pageControl1->setObjectName("PageControl1");
    treeView1 = new TGroupsTree(pageControl1);
    treeView1->setObjectName("TreeView1");
    treeView1->SetPopupAction(actionAddNewChannel);
    pageControl1->addTab(treeView1, "Groups");
    pageControl1->widget(0)->setObjectName("TabSheetGroups");
    connect(treeView1, &QTreeWidget::itemSelectionChanged, this, &TMainForm::TreeView1Change);
    connect(treeView1, &QTreeWidget::itemClicked, this, &TMainForm::TreeView1Change);

    pageMain = new QTabWidget(splitter);
    pageMain->setObjectName("PageMain");
    pageMain->tabBar()->hide(); // pages change only by command
    pageMain->setDocumentMode(true);

    auto *tabMain = new QWidget(pageMain);
    tabMain->setObjectName("TabMain");
    auto *mainLayout = new QVBoxLayout(tabMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainStack = new QStackedWidget(tabMain);
    mainStack->setObjectName("MainStack");
    titleChart = new TTitleChart(mainStack);
    mainStack->addWidget(titleChart);
    mainLayout->addWidget(mainStack);
    pageMain->addTab(tabMain, "Main");

    tabGraph = new QWidget(pageMain);
    tabGraph->setObjectName("TabGraph");
    auto *graphLayout = new QVBoxLayout(tabGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    pageMain->addTab(tabGraph, "Charts");

    auto *tabChannels = new QWidget(pageMain);
    tabChannels->setObjectName("TabSheetPageChannels");
    auto *channelsLayout = new QVBoxLayout(tabChannels);
    channelsLayout->setContentsMargins(0, 0, 0, 0);
    listViewMain = new TChannelList(tabChannels);
    channelsLayout->addWidget(listViewMain);
    pageMain->addTab(tabChannels, "Channels");

    splitter->addWidget(pageControl1);
    splitter->addWidget(pageMain);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({161, 1351 - 161 - 4});
    centralWidget()->layout()->addWidget(splitter);
}

void TMainForm::FormCreate()
{
    // Start-up options and the Charts page's axis format belong to their own windows,
    // which join when the entry sequence creates them.
    ShowPage(PageMainIndex);
    if (treeView1->topLevelItemCount() == 0) {
        auto *root = new QTreeWidgetItem(treeView1, {TGroupsTree::RootText});
        root->setIcon(0, AppIcons::TreeLevelIcon(0));
    }
    UpdateClock();
}

void TMainForm::CarryOver(std::function<void()> apply)
{
    if (QThread::currentThread() == thread())
        apply();
    else
        QMetaObject::invokeMethod(this, std::move(apply), Qt::QueuedConnection);
}

void TMainForm::ShowChannelValue(const QString &channelName, const QString &valueText)
{
    CarryOver([this, channelName, valueText] { listViewMain->ShowChannelValue(channelName, valueText); });
}

void TMainForm::ShowCommMessage(const QString &text)
{
    CarryOver([this, text] { statusBar1->SetPanelText(1, text); });
}

void TMainForm::FeedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y,
                               const QString &label, uint32_t colour)
{
    CarryOver([=, this] {
        if (TGraphForm *window = graphWindowTable.At(portIndex, slotIndex))
            window->FeedChartPoint(title, x, y, label, colour);
    });
}

void TMainForm::AddChannelRow(const ChannelSettings &settings)
{
    listViewMain->AddRow({settings.ChannelName, settings.GroupName, QString::number(settings.ReadInterval),
                          QString::number(settings.ResponseTime), QString::number(settings.TimeOut),
                          settings.PortId, QString::number(settings.SlaveId),
                          QString::number(settings.FunctionCode),
                          QString::number(static_cast<uint32_t>(settings.Offset))});
}

void TMainForm::RemoveChannelRows(const QString &channelName)
{
    listViewMain->RemoveRows(channelName);
}

int TMainForm::AddChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName)
{
    return treeView1->AddChannelNode(slotIndex, portIndex, groupName, channelName);
}

void TMainForm::RemoveChannelNode(int nodeId)
{
    treeView1->RemoveChannelNode(nodeId);
}

TGraphForm *TMainForm::CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex)
{
    if (!TGraphWindowTable::InRange(portIndex, slotIndex))
        return nullptr;
    auto *window = new TGraphForm(mainStack);
    graphWindowTable.Set(portIndex, slotIndex, window);
    window->SetPortIndex(portIndex);
    window->SetSlotIndex(slotIndex);
    window->SetChannelName(channelName);
    window->SetTitle(channelName);
    window->resize(700, 400);
    window->setWindowFlags(Qt::Widget); // docked: no border of its own
    if (portRegistry && portIndex < portRegistry->PortList.size()) {
        if (TSeriThread *thread = portRegistry->ThreadTable[portIndex])
            window->Chart()->SetLeftAxisTitle(thread->Slots[slotIndex].TitleName);
    }
    mainStack->addWidget(window);
    mainStack->setCurrentWidget(window);
    return window;
}

void TMainForm::BringGraphWindowToFront(int slotIndex, int portIndex)
{
    if (TGraphForm *window = graphWindowTable.At(portIndex, slotIndex))
        mainStack->setCurrentWidget(window);
}

TGraphForm *TMainForm::GraphWindow(int portIndex, int slotIndex) const
{
    return graphWindowTable.At(portIndex, slotIndex);
}

void TMainForm::ShowSelectedChannel()
{
    const QList<QTreeWidgetItem *> selected = treeView1->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *node = selected.first();
    if (const auto info = TGroupsTree::FormInfoOf(node))
        BringGraphWindowToFront(info->SlotIndex, info->PortIndex);
    statusBar1->SetPanelText(0, node->text(0));
}

void TMainForm::TreeView1Change()
{
    ShowPage(PageMainIndex);
    ShowSelectedChannel();
}

void TMainForm::UpdateClock()
{
    label2->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    lbTime->setText(longTimeText(QTime::currentTime()));
}

void TMainForm::Timer1Timer()
{
    UpdateClock();
    if (!portRegistry || !portRegistry->StartupLoaded)
        return;
    const qsizetype portCount = portRegistry->PortList.size();
    for (qsizetype i = 0; i < portCount; ++i) {
        TSeriThread *thread = portRegistry->ThreadTable[i];
        if (!thread || thread->ErrorCount.load(std::memory_order_acquire) <= 0)
            continue;
        if (++messageClearingCounter > 2) {
            messageClearingCounter = 0;
            statusBar1->SetPanelText(1, QString());
        }
    }
}

void TMainForm::Timer2Timer()
{
    titleChart->Step();
}

void TMainForm::StopTitleAnimation()
{
    titleAnimationStopped = true;
    timer2->stop();
}

void TMainForm::SetPortRegistry(TPortRegistry *registry)
{
    portRegistry = registry;
}

void TMainForm::SetChartsPage(QWidget *page)
{
    page->setParent(tabGraph);
    tabGraph->layout()->addWidget(page);
    speedButton4->setVisible(true);
}

QAction *TMainForm::CommandAction(TMainCommand command) const
{
    switch (command) {
    case TMainCommand::AddNewChannel:
        return actionAddNewChannel;
    case TMainCommand::WriteSingleRegister:
        return actionWriteRegister;
    case TMainCommand::ComPortSettings:
        return actionComPortSettings;
    case TMainCommand::Options:
        return actionOptions;
    case TMainCommand::About:
        return actionAbout;
    }
    return nullptr;
}

void TMainForm::ConnectCommand(TMainCommand command, std::function<void()> handler)
{
    QAction *action = CommandAction(command);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    action->setVisible(true);
    UpdateMenuVisibility();
}

void TMainForm::UpdateMenuVisibility()
{
    settingsMenu->menuAction()->setVisible(actionComPortSettings->isVisible() || actionOptions->isVisible());
}

void TMainForm::SetCloseQuery(std::function<bool()> canClose)
{
    closeQuery = std::move(canClose);
}

void TMainForm::ShowPage(Page page)
{
    pageMain->setCurrentIndex(page);
}

TMainForm::Page TMainForm::CurrentPage() const
{
    return static_cast<Page>(pageMain->currentIndex());
}

void TMainForm::SpeedButton4Click()
{
    ShowPage(PageChartsIndex);
}

void TMainForm::SpeedButton1Click()
{
    ShowPage(PageChannelsIndex);
}

void TMainForm::QuickGuideClick()
{
    const QString guide = QDir(QCoreApplication::applicationDirPath()).filePath("QuickGuide.pdf");
    if (QFileInfo::exists(guide)) // a missing guide shows nothing
        QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
}

void TMainForm::Label1Click()
{
    const QUrl url = QUrl::fromUserInput(label1->text());
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
        QDesktopServices::openUrl(url);
}

bool TMainForm::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        // The hint of the control under the pointer replaces the node text in panel 0.
        statusBar1->SetPanelText(0, static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == label1 && e->type() == QEvent::MouseButtonRelease) {
        Label1Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (firstShowDone)
        return;
    firstShowDone = true;
    emit FormShown();
    timer1->start();
    if (!titleAnimationStopped)
        timer2->start();
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    if (closeQuery && !closeQuery()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}
