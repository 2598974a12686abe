#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/MainWindow.h"
#include "app/TrayIcon.h"
#include "config/StartupOptions.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// Ports given as (channel names, open); the ports are never really opened.
using PortPlan = QList<QPair<QStringList, bool>>;

void fill(PortRegistry &registry, const PortPlan &plan)
{
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const int index = registry.registerPort(QStringLiteral("COM%1").arg(i + 1));
        registry.channelNames(index).assign(plan[i].first);
        registry.worker(index)->portOpen.store(plan[i].second ? 1 : 0, std::memory_order_release);
    }
}

void clearOpenFlags(PortRegistry &registry)
{
    for (qsizetype i = 0; i < registry.portCount(); ++i)
        registry.worker(i)->portOpen.store(0);
}

} // namespace

Q_DECLARE_METATYPE(PortPlan)

class TestTray : public QObject {
    Q_OBJECT

private slots:
    void channelsToolTip_data();
    void channelsToolTip();
    void toolTipTakenOnlyUnderLimit_data();
    void toolTipTakenOnlyUnderLimit();
    void noNotificationAreaMeansNoIcon();
    void minimizeWithoutIconKeepsTaskBarButton();
    void popupMenuItems();
    void restoreBringsWindowBack();
    void clickOnTheIconRestores_data();
    void clickOnTheIconRestores();
    void exitAsksTheCloseQuery_data();
    void exitAsksTheCloseQuery();
};

void TestTray::channelsToolTip_data()
{
    QTest::addColumn<PortPlan>("plan");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("no ports") << PortPlan{} << "";
    QTest::newRow("two channels on one open port") << PortPlan{{{"A", "B"}, true}} << "A\nB\n";
    QTest::newRow("closed port left out") << PortPlan{{{"A"}, false}, {{"B", "C"}, true}} << "B\nC\n";
    QTest::newRow("ports in index order") << PortPlan{{{"P1"}, true}, {{"P2"}, true}} << "P1\nP2\n";
    QTest::newRow("freed slot left out") << PortPlan{{{"A", "", "C"}, true}} << "A\nC\n";
    QTest::newRow("open port without channels") << PortPlan{{{}, true}} << "";
}

void TestTray::channelsToolTip()
{
    QFETCH(PortPlan, plan);
    QFETCH(QString, toolTip);
    PortRegistry registry;
    fill(registry, plan);
    QCOMPARE(TrayIcon::channelsToolTip(registry), toolTip);
    clearOpenFlags(registry);
}

void TestTray::toolTipTakenOnlyUnderLimit_data()
{
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<int>("secondLength");
    QTest::addColumn<bool>("taken");

    // Two names, each followed by a line feed.
    QTest::newRow("12 characters") << 5 << 5 << true;
    QTest::newRow("63 characters") << 30 << 31 << true;
    QTest::newRow("64 characters") << 31 << 31 << false;
    QTest::newRow("82 characters") << 40 << 40 << false;
}

void TestTray::toolTipTakenOnlyUnderLimit()
{
    QFETCH(int, firstLength);
    QFETCH(int, secondLength);
    QFETCH(bool, taken);
    PortRegistry registry;
    fill(registry, {{{"A", "B"}, true}});
    MainWindow mainWindow;
    mainWindow.setPortRegistry(&registry);
    TrayIcon trayIcon(mainWindow);

    trayIcon.onWindowMinimized();
    QCOMPARE(trayIcon.toolTip(), QString("A\nB\n"));

    const QString first(firstLength, QLatin1Char('x'));
    const QString second(secondLength, QLatin1Char('y'));
    registry.channelNames(0).assign({first, second});
    trayIcon.onWindowMinimized();
    const QString wanted = first + '\n' + second + '\n';
    QCOMPARE(wanted.size() < TrayIcon::ToolTipLimit, taken);
    QCOMPARE(trayIcon.toolTip(), taken ? wanted : QString("A\nB\n"));
    clearOpenFlags(registry);
}

void TestTray::noNotificationAreaMeansNoIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has a notification area");
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    QVERIFY(!trayIcon.isVisible());
    StartupOptions options;
    options.hideIconTray = true;
    trayIcon.applyStartupOptions(options);
    QVERIFY(!trayIcon.isVisible());
    trayIcon.setVisible(true);
    QVERIFY(!trayIcon.isVisible());
    trayIcon.setVisible(false);
    QVERIFY(!trayIcon.isVisible());
}

void TestTray::minimizeWithoutIconKeepsTaskBarButton()
{
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    trayIcon.setVisible(false);
    mainWindow.show();
    mainWindow.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(mainWindow.isVisible());
    QVERIFY(!trayIcon.isMinimizedToTray());
}

void TestTray::popupMenuItems()
{
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    QStringList texts;
    for (QAction *action : trayIcon.trayMenu()->actions())
        texts.append(action->text());
    QCOMPARE(texts, QStringList({"Restore", "Exit"}));
}

void TestTray::restoreBringsWindowBack()
{
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    mainWindow.showMinimized();
    mainWindow.hide();
    QVERIFY(!mainWindow.isVisible());
    trayIcon.trayMenu()->actions().first()->trigger();
    QVERIFY(mainWindow.isVisible());
    QVERIFY(!mainWindow.isMinimized());
}

void TestTray::clickOnTheIconRestores_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::newRow("single click") << QSystemTrayIcon::Trigger;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick;
}

void TestTray::clickOnTheIconRestores()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    mainWindow.showMinimized();
    mainWindow.hide();
    auto *icon = trayIcon.findChild<QSystemTrayIcon *>("systemTrayIcon");
    QVERIFY(icon);
    emit icon->activated(reason);
    QVERIFY(mainWindow.isVisible());
    QVERIFY(!mainWindow.isMinimized());
}

void TestTray::exitAsksTheCloseQuery_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No keeps the window") << false;
    QTest::newRow("Yes closes it") << true;
}

void TestTray::exitAsksTheCloseQuery()
{
    QFETCH(bool, answer);
    MainWindow mainWindow;
    TrayIcon trayIcon(mainWindow);
    int asked = 0;
    mainWindow.setCloseQuery([&] {
        ++asked;
        return answer;
    });
    mainWindow.show();
    trayIcon.trayMenu()->actions().last()->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(mainWindow.isVisible(), !answer);
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
