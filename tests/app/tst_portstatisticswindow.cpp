// View → Port Statistics against a real slave on a serial line: the window opens
// from the menu, shows the port and each slave asked with their counts, and Reset
// clears them; the status bar's message panel tells the same in its tooltip.
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/CommStatusBar.h"
#include "app/InstallPortStatistics.h"
#include "app/MainWindow.h"
#include "app/PortStatisticsFeed.h"
#include "app/PortStatisticsText.h"
#include "app/PortStatisticsWindow.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// Searches the visible top menus titled "View" and returns the first visible entry with this text,
// or null. Texts are compared whole, so a shortcut mark (&) in a menu text would stop it from
// matching.
QAction *viewEntry(MainWindow &window, const QString &entry)
{
    for (QAction *top : window.menuBar()->actions()) {
        if (top->text() != QStringLiteral("View") || !top->menu() || !top->isVisible())
            continue;
        for (QAction *action : top->menu()->actions())
            if (action->text() == entry && action->isVisible())
                return action;
    }
    return nullptr;
}

// Looks the column up by its caption, so the tests survive a new column order; an unknown caption
// gives -1.
int column(const QString &caption)
{
    return int(PortStatisticsText::columnCaptions().indexOf(caption));
}

// Reads the cell with the default locale, which accepts that locale's group separators. A missing
// row gives -1, which no real count equals, while text that is no number, such as a dash, reads as
// 0.
qlonglong countIn(const QTreeWidgetItem *item, const QString &caption)
{
    return item ? QLocale().toLongLong(item->text(column(caption))) : -1;
}

} // namespace

class TestPortStatisticsWindow : public QObject {
    Q_OBJECT

private slots:
    void opensFromTheViewMenuAndResets();
};

void TestPortStatisticsWindow::opensFromTheViewMenuAndResets()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    auto peer = ModbusPeer::startPymodbusSerial(PeerFramer::Rtu, line.endB());
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    // Each object below is handed ones declared above it. Destruction runs in reverse, so the
    // statistics window goes before its feed, the feed before the registry and the registry before
    // the main window; keep this order.
    MainWindow window;
    PortRegistry registry(&window);
    window.setPortRegistry(&registry);
    PortStatisticsFeed feed(registry);
    PortStatisticsWindow statisticsWindow(feed);
    installPortStatistics(window, statisticsWindow, feed);

    const int port = registry.registerPort(line.endA());
    PortWorker &worker = *registry.worker(port);
    worker.setBaudRate(19200);
    // The names stand in the order of the channel numbers 0 and 1 given to startTestChannel()
    // below.
    registry.channelNames(port).assign({QStringLiteral("Flow"), QStringLiteral("Nobody")});
    TestChannel flow;
    flow.offset = PeerRegisterMap::HoldingFlow;
    flow.readInterval = 50;
    flow.directory = home.path();
    // A copy of the first channel, so both share offset, interval and folder; the name, slave and
    // time-out set next are what differs.
    TestChannel nobody = flow;
    nobody.name = QStringLiteral("Nobody");
    nobody.slaveId = 9; // nobody answers
    // Kept short so that the two time-outs awaited below come well within the 10 s limit.
    nobody.timeOut = 100;
    startTestChannel(worker, 0, flow);
    startTestChannel(worker, 1, nobody);
    // Has to match the number of channels started above.
    worker.runningChannels = 2;
    QVERIFY(worker.openPort());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction *entry = viewEntry(window, QStringLiteral("Port Statistics"));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&statisticsWindow));
    QCOMPARE(statisticsWindow.windowTitle(), QStringLiteral("Port Statistics"));

    QTreeWidget *tree = statisticsWindow.statisticsTree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    // This pointer is used again after Reset, so the test also relies on the port's row being kept
    // and updated, not rebuilt.
    QTreeWidgetItem *portRow = tree->topLevelItem(0);
    QCOMPARE(portRow->text(0), line.endA());
    // Refreshed every second while shown: both slaves appear, with their outcomes.
    QTRY_VERIFY_WITH_TIMEOUT(portRow->childCount() == 2 && countIn(portRow->child(0), "Answers") >= 3 &&
                                 countIn(portRow->child(1), "Time-outs") >= 2,
                             10000);
    QTreeWidgetItem *slaveOne = portRow->child(0);
    QTreeWidgetItem *slaveNine = portRow->child(1);
    QCOMPARE(slaveOne->text(0), QStringLiteral("Slave 1"));
    QCOMPARE(slaveNine->text(0), QStringLiteral("Slave 9"));
    // The port row may be one request behind its slaves: with 10 and 4 requests below it, 13 is
    // still accepted.
    QVERIFY(countIn(portRow, "Requests") >= countIn(slaveOne, "Requests") + countIn(slaveNine, "Requests") - 1);
    QCOMPARE(countIn(slaveNine, "Answers"), 0);
    // Without an answer there is no response time to take a median of, so a dash stands there
    // instead of a zero.
    QCOMPARE(slaveNine->text(column("Median ms")), QStringLiteral("–"));
    QVERIFY(slaveOne->text(column("Median ms")) != QStringLiteral("–"));
    QVERIFY(portRow->text(column("Line busy")).endsWith(QStringLiteral(" %")));

    const QString tip = window.commStatusBar()->panelToolTip(1);
    QVERIFY2(tip.startsWith(line.endA() + QStringLiteral(": ")) && tip.contains(QStringLiteral("requests/s")) &&
                 tip.contains(QStringLiteral("busy")),
             qPrintable(tip));
    // Resting the pointer on the message panel shows it.
    CommStatusBar *bar = window.commStatusBar();
    const QPoint onPanel = bar->panelRect(1).center();
    // The help event is sent straight to the bar, so the test needs no real pointer and no hover
    // delay. It carries the same point twice, in the bar's coordinates and in the screen's.
    QHelpEvent rest(QEvent::ToolTip, onPanel, bar->mapToGlobal(onPanel));
    QApplication::sendEvent(bar, &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(line.endA() + QStringLiteral(": ")));
    QToolTip::hideText();

    // Nothing more is asked; Reset clears the rows at once.
    QVERIFY(worker.closePort());
    // The port is closed before this click, since a poll between the reset and the checks could
    // bring counts back.
    QTest::mouseClick(statisticsWindow.resetButton(), Qt::LeftButton);
    // The port is still registered, so its row stays with cleared counts while the slave rows go.
    // The slave row pointers taken above must not be used from here on.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(portRow->childCount(), 0);
    QCOMPARE(countIn(portRow, "Requests"), 0);
    QCOMPARE(countIn(portRow, "Time-outs"), 0);
    QCOMPARE(portRow->text(column("Max ms")), QStringLiteral("–"));
    QTest::qWait(1200); // and they stay clear through the next refresh
    // A refresh that brought the old totals back would show here, as the wait outlasts the
    // one-second period by 200 ms.
    QCOMPARE(countIn(portRow, "Requests"), 0);

    statisticsWindow.close();
    qunsetenv("KESTROVA_HOME");
}

QTEST_MAIN(TestPortStatisticsWindow)
#include "tst_portstatisticswindow.moc"
