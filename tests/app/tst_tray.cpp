#include "StartupOptions.h"
#include "TMainForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TTrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// Ports given as (channel names, open); the ports are never really opened.
using PortPlan = QList<QPair<QStringList, bool>>;

void fill(TPortRegistry &registry, const PortPlan &plan)
{
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const int index = registry.RegisterPort(QStringLiteral("COM%1").arg(i + 1));
        registry.ChannelNames[index].assign(plan[i].first);
        registry.ThreadTable[index]->PortOpen.store(plan[i].second ? 1 : 0, std::memory_order_release);
    }
}

void clearOpenFlags(TPortRegistry &registry)
{
    for (qsizetype i = 0; i < registry.PortList.size(); ++i)
        registry.ThreadTable[i]->PortOpen.store(0);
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
    TPortRegistry registry;
    fill(registry, plan);
    QCOMPARE(TTrayIcon::ChannelsToolTip(registry), toolTip);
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
    TPortRegistry registry;
    fill(registry, {{{"A", "B"}, true}});
    TMainForm mainForm;
    mainForm.SetPortRegistry(&registry);
    TTrayIcon trayIcon(mainForm);

    trayIcon.TrayIcon1Minimize();
    QCOMPARE(trayIcon.ToolTip(), QString("A\nB\n"));

    const QString first(firstLength, QLatin1Char('x'));
    const QString second(secondLength, QLatin1Char('y'));
    registry.ChannelNames[0].assign({first, second});
    trayIcon.TrayIcon1Minimize();
    const QString wanted = first + '\n' + second + '\n';
    QCOMPARE(wanted.size() < TTrayIcon::ToolTipLimit, taken);
    QCOMPARE(trayIcon.ToolTip(), taken ? wanted : QString("A\nB\n"));
    clearOpenFlags(registry);
}

void TestTray::noNotificationAreaMeansNoIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop has a notification area");
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    QVERIFY(!trayIcon.IsVisible());
    StartupOptions options;
    options.HideIconTray = true;
    trayIcon.ApplyStartupOptions(options);
    QVERIFY(!trayIcon.IsVisible());
    trayIcon.SetVisible(true);
    QVERIFY(!trayIcon.IsVisible());
    trayIcon.SetVisible(false);
    QVERIFY(!trayIcon.IsVisible());
}

void TestTray::minimizeWithoutIconKeepsTaskBarButton()
{
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    trayIcon.SetVisible(false);
    mainForm.show();
    mainForm.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(mainForm.isVisible());
    QVERIFY(!trayIcon.IsMinimizedToTray());
}

void TestTray::popupMenuItems()
{
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    QStringList texts;
    for (QAction *action : trayIcon.PopupMenu()->actions())
        texts.append(action->text());
    QCOMPARE(texts, QStringList({"Restore", "Exit"}));
}

void TestTray::restoreBringsWindowBack()
{
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    mainForm.showMinimized();
    mainForm.hide();
    QVERIFY(!mainForm.isVisible());
    trayIcon.PopupMenu()->actions().first()->trigger();
    QVERIFY(mainForm.isVisible());
    QVERIFY(!mainForm.isMinimized());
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
    TMainForm mainForm;
    TTrayIcon trayIcon(mainForm);
    int asked = 0;
    mainForm.SetCloseQuery([&] {
        ++asked;
        return answer;
    });
    mainForm.show();
    trayIcon.PopupMenu()->actions().last()->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(mainForm.isVisible(), !answer);
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
