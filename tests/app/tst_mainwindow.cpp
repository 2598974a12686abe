/*
 * Runs the main window through Qt Test: status bar panels, the tree of groups and channels, the
 * stack of graph windows over the title chart, the title animation, and reports that come from a
 * worker thread. The test functions build fresh objects of their own, so they share just the
 * temporary home and the message seam that initTestCase sets up first. Clock and animation ticks
 * are mostly called by hand, which makes step counts exact. Where a result comes through the event
 * loop, as with reports from a thread or drawing, the test waits with the QTRY macros before it
 * compares. Functions ending in _data supply the rows for the test of the same name.
 */
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/ChannelList.h"
#include "app/CommStatusBar.h"
#include "app/GroupsTree.h"
#include "app/MainWindow.h"
#include "app/MainWindowChannelViews.h"
#include "app/TitleChart.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/MessageSeam.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <qcustomplot.h>

#include <qcustomplot.h>

#include <thread>

namespace {

// Graph windows report a missing channel file when they are raised again.
class QuietSeam final : public MessageSeam {
public:
    // Drops the text, so a test run does not stop at a message box that nobody closes.
    void show(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return false; }
};

// Climbs from the node to the root and prepends each text, so the root comes first:
// "Groups/Boiler/Flow". A null node gives an empty string.
QString nodePath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join('/');
}

// Counts nodes of all depths, the root included, whether or not their parents are expanded.
int nodeCount(QTreeWidget *tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

// Pixels of a colour close to pure red inside a rectangle of the image.
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= here;
    // with < a row and a column would be lost.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for the blended edges of glyphs: (210, 80, 80) counts as red,
            // (255, 128, 128) does not.
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

// Looks at every third pixel in both directions, about a ninth of the image, which is enough to
// tell a drawn window from a blank one. An image of one colour gives 1.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

// Qt Test finds the private slots through moc and runs them in the order declared here, with
// initTestCase before the rest. A new test must be declared in this section to run at all.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void statusPanelsDrawAsDesigned();
    void messageClearing_data();
    void messageClearing();
    void lostPortsComeBackToAnEmptiedPanel();
    void hintsReachPanelZero();
    void pointerOverToolButtonsShowsTheirHints();

    void treeParentRule_data();
    void treeParentRule();
    void treeFindsGroupsAfterNodesGo();
    void groupGoesWithItsLastChannel();
    void graphWindowsStack();
    void lastWindowMadeBeforeTheFirstShowIsInFront();
    void windowsBehindTheFrontOneWaitHiddenAndUndrawn();
    void titleChartHiddenBehindAGraphWindowStandsStill();
    void titleAnimationTimerRunsOnlyWhileTheChartCanBeSeen();
    void titleAnimationWaitsBehindWindowsLoadedBeforeTheShow();
    void treeClickRaisesWindowAndShowsMainPage();
    void selectionOnGroupOnlyChangesPanelZero();

    void animationKeepsFiftyPoints();
    void animationSwingsWithinBounds();
    void everyStepShowsANewPicture();
    void stopTitleAnimationIsForGood();

    void commandsHiddenUntilConnected();
    void workerReportsArriveInOrderAndRender();
    void pointsForAWindowBehindAreDrawnInFront();
    void curveBroughtByAPointTakesItsChannelsColour();

private:
    // Deleted from disk together with the test object, so it lasts for the whole run.
    QTemporaryDir home;
    // Installed by address, so it is a member and not a local of initTestCase: it has to be there
    // for as long as windows may report through it.
    QuietSeam quietSeam;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(home.isValid());
    // Set before the first window is built, so that code reading this variable finds the temporary
    // directory from the start.
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    MessageSeam::install(&quietSeam);
}

// Checks the panels by their pixels as well as by their stored text, since a text that is stored
// need not be drawn.
void TestMainWindow::statusPanelsDrawAsDesigned()
{
    MainWindow form;
    form.show();
    CommStatusBar *bar = form.commStatusBar();
    QCOMPARE(bar->panelTextColor(1), QColor(255, 0, 0));
    // Panel 0 takes its colour from the palette, whereas panel 1 has a fixed red.
    QCOMPARE(bar->panelTextColor(0), bar->palette().color(QPalette::WindowText));

    // Cuts off 25 pixels on the left, where the image sits, and 2 on the other sides, so that red
    // found in the rest can come from text alone.
    const QRect contentPanelText = bar->panelRect(1).adjusted(25, 2, -2, -2);
    QCOMPARE(redPixels(bar->grab().toImage(), contentPanelText), 0); // an empty panel 1 shows only its image
    // The image itself has red in it. This shows that the zero above means "no text" and not
    // "nothing drawn".
    QVERIFY(redPixels(bar->grab().toImage(), bar->panelRect(1)) > 0);

    form.showCommMessage("Flow : TIME OUT");
    QCOMPARE(bar->panelText(1), QString("Flow : TIME OUT"));
    QVERIFY(redPixels(bar->grab().toImage(), contentPanelText) > 10);

    // Panel 2 takes a text but must not draw it, so its picture is compared before and after the
    // text is set.
    const QImage before = bar->grab().toImage().copy(bar->panelRect(2));
    bar->setPanelText(2, "never shown");
    QCOMPARE(bar->grab().toImage().copy(bar->panelRect(2)), before);
}

// errorCounts has one entry per port in registration order, and the length of shownAfterTick sets
// how many ticks the test makes.
void TestMainWindow::messageClearing_data()
{
    QTest::addColumn<bool>("startupLoaded");
    QTest::addColumn<QList<int>>("errorCounts");
    QTest::addColumn<QList<bool>>("shownAfterTick"); // message still shown after tick 1, 2, 3, ...
    // What counts is the number of failing ports, not the size of their error counts: one port
    // with a count of 3 still needs three ticks, while three ports with a count of 1 clear the
    // panel on each tick.
    QTest::newRow("one failing port clears on the third tick")
        << true << QList<int>{3} << QList<bool>{true, true, false};
    // Counts of zero and below do not make a port a failing one.
    QTest::newRow("no failing port keeps the message")
        << true << QList<int>{0, -2} << QList<bool>{true, true, true, true, true};
    QTest::newRow("three failing ports clear every tick")
        << true << QList<int>{1, 1, 1} << QList<bool>{false, false, false};
    QTest::newRow("nothing before start-up loading finished")
        << false << QList<int>{5} << QList<bool>{true, true, true, true};
}

void TestMainWindow::messageClearing()
{
    QFETCH(bool, startupLoaded);
    QFETCH(QList<int>, errorCounts);
    QFETCH(QList<bool>, shownAfterTick);

    MainWindow form;
    PortRegistry registry(&form);
    for (int i = 0; i < errorCounts.size(); ++i) {
        const int index = registry.registerPort(QString("COM%1").arg(i + 1));
        // The index must equal the order of registration, or errorCounts.at(i) would be set on
        // another port than the row means.
        QCOMPARE(index, i);
        registry.worker(index)->errorCount = errorCounts.at(i);
    }
    registry.setStartupLoaded(startupLoaded);
    form.setPortRegistry(&registry);

    const QString message = "Flow : TIME OUT";
    form.showCommMessage(message);
    for (int tick = 0; tick < shownAfterTick.size(); ++tick) {
        // Called directly. The form is not shown here, so its clock timer is not running and
        // cannot add ticks between the comparisons.
        form.onClockTick();
        QCOMPARE(form.commStatusBar()->panelText(1).isEmpty(), !shownAfterTick.at(tick));
        // Without a new text the panel would stay empty and the next expected clearing could not
        // be told from the last one.
        if (!shownAfterTick.at(tick))
            form.showCommMessage(message); // the next error text arrives
    }
    // The counter has to stand still too, or ticks made during loading would bring the first
    // clearing forward.
    if (!startupLoaded)
        QCOMPARE(form.messageClearingCounter(), 0);
}

// The window remembers which ports are lost apart from the text on show. Another message may cover
// that list, but once the panel is emptied, by the clock or by an empty message, the ports still
// lost come back, joined by "; ".
void TestMainWindow::lostPortsComeBackToAnEmptiedPanel()
{
    MainWindow form;
    PortRegistry registry(&form);
    for (const char *port : {"COM1", "COM2", "COM3"})
        registry.registerPort(port);
    registry.worker(0)->errorCount = 3; // COM1 keeps failing: the clock clears the panel
    registry.setStartupLoaded(true);
    form.setPortRegistry(&registry);
    const auto panel = [&] { return form.commStatusBar()->panelText(1); };

    form.showPortConnection("COM2", false, "COM2 : NO CONNECTION");
    QCOMPARE(panel(), QString("COM2 : NO CONNECTION"));
    form.showCommMessage("Flow : TIMEOUT ERROR");
    QCOMPARE(panel(), QString("Flow : TIMEOUT ERROR"));
    // One failing port clears the panel on the third tick, so the loop ends just as the timeout
    // text goes and the COM2 text returns.
    for (int tick = 0; tick < 3; ++tick)
        form.onClockTick();
    QCOMPARE(panel(), QString("COM2 : NO CONNECTION"));
    form.showPortConnection("COM3", false, "COM3 : NO CONNECTION");
    form.showCommMessage(QString()); // another port's good answer
    QCOMPARE(panel(), QString("COM2 : NO CONNECTION; COM3 : NO CONNECTION"));

    // The news that a port is back is shown once. COM2 is then off the list, so the next emptying
    // leaves COM3 alone.
    form.showPortConnection("COM2", true, "COM2 : CONNECTION RESTORED");
    QCOMPARE(panel(), QString("COM2 : CONNECTION RESTORED"));
    form.showCommMessage(QString());
    QCOMPARE(panel(), QString("COM3 : NO CONNECTION"));
    form.showPortConnection("COM3", true, "COM3 : CONNECTION RESTORED");
    form.showCommMessage(QString());
    QCOMPARE(panel(), QString());
    // The registry is declared after the form and is destroyed before it; detaching it first keeps
    // the form from holding a pointer to a dead object.
    form.setPortRegistry(nullptr);
}

void TestMainWindow::hintsReachPanelZero()
{
    MainWindow form;
    form.show();
    form.groupsTree()->setCurrentItem(form.groupsTree()->topLevelItem(0));
    QCOMPARE(form.commStatusBar()->panelText(0), QString("Groups"));
    QLabel *link = form.findChild<QLabel *>("webLinkLabel");
    QVERIFY(link);
    // This is the event Qt sends when the pointer enters a widget with a status tip. It goes to
    // the label, not the window, to check that it climbs through the parents up to the status bar.
    QStatusTipEvent tip(link->statusTip());
    QCoreApplication::sendEvent(link, &tip);
    QCOMPARE(form.commStatusBar()->panelText(0), QString("Visit our Web site !"));
    // An event with an empty tip is how Qt takes a hint away again, and it must empty the panel.
    QStatusTipEvent cleared{QString()};
    QCoreApplication::sendEvent(link, &cleared);
    QCOMPARE(form.commStatusBar()->panelText(0), QString());
}

// As an operator moves the mouse: over a graph window's tool buttons, off them onto
// the chart, over the tree, and over a button of the Charts page.
void TestMainWindow::pointerOverToolButtonsShowsTheirHints()
{
    MainWindow form;
    form.addChannelNode({0, 0}, "Boiler", "Flow");
    GraphWindow *flow = form.createChannelGraphWindow("Flow", {0, 0});
    form.show();
    // Pointer moves reach the widgets only when the window is really up, so the test waits for
    // that first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Root, then group Boiler, then channel Flow: the selected node's text is what panel 0 starts
    // with.
    form.groupsTree()->setCurrentItem(form.groupsTree()->topLevelItem(0)->child(0)->child(0));
    const auto panel = [&] { return form.commStatusBar()->panelText(0); };
    QCOMPARE(panel(), QString("Flow"));

    // The tree has no hint: passing over it leaves the node's text.
    QTest::mouseMove(form.groupsTree()->viewport(), QPoint(5, 60));
    QCOMPARE(panel(), QString("Flow"));

    auto *zoomIn = flow->findChild<QToolButton *>("zoomInButton");
    auto *exportButton = flow->findChild<QToolButton *>("exportButton");
    QVERIFY(zoomIn && exportButton);
    QTest::mouseMove(zoomIn, zoomIn->rect().center());
    QCOMPARE(panel(), QString("Zoom In"));
    QTest::mouseMove(exportButton, exportButton->rect().center());
    QCOMPARE(panel(), QString("Export"));
    QWidget *plot = flow->findChild<QCustomPlot *>();
    QVERIFY(plot);
    QTest::mouseMove(plot, plot->rect().center());
    // Moving from a hinted button onto the plot empties the panel; the node's text does not come
    // back by itself.
    QCOMPARE(panel(), QString());
    QTest::mouseMove(zoomIn, zoomIn->rect().center());
    QCOMPARE(panel(), QString("Zoom In"));

    // A dialog's controls hint there too; a control without one takes its group's.
    QDialog dialog;
    auto *start = new QToolButton(&dialog);
    start->setToolTip("Start Logging");
    auto *group = new QWidget(&dialog);
    group->setToolTip("Please stop logging to change the channel parameters!");
    group->setGeometry(0, 40, 100, 40);
    // Has no tooltip of its own, so the text expected at the end can only be that of the widget
    // around it.
    auto *field = new QLineEdit(group);
    dialog.resize(200, 100);
    form.hide(); // the offscreen pointer reaches only a window with none above it
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseMove(start, start->rect().center());
    QCOMPARE(panel(), QString("Start Logging"));
    QTest::mouseMove(field, field->rect().center());
    QCOMPARE(panel(), group->toolTip());
}

// groups and channels are read in pairs by index, and lastPath is where the last pair must end up.
void TestMainWindow::treeParentRule_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QString>("lastPath");
    QTest::addColumn<int>("groupNodes"); // children of the root
    QTest::newRow("same group shares one node")
        << QStringList{"Boiler", "Boiler"} << QStringList{"Flow", "Temp"} << "Groups/Boiler/Temp" << 1;
    // Group names are compared with regard to case, so "boiler" does not find "Boiler" and the
    // root gets two children.
    QTest::newRow("group differing in case gets its own node")
        << QStringList{"Boiler", "boiler"} << QStringList{"Flow", "Temp"} << "Groups/boiler/Temp" << 2;
    QTest::newRow("group named like a channel goes below that channel")
        << QStringList{"Boiler", "Flow"} << QStringList{"Flow", "Temp"} << "Groups/Boiler/Flow/Temp" << 1;
    // No group node is made here: the one child of the root is the channel itself.
    QTest::newRow("group Groups is the root") << QStringList{"Groups"} << QStringList{"Flow"} << "Groups/Flow" << 1;
    // The second step puts a channel A below group B. For the third, both group A and channel B/A
    // have the text "A"; B/A is later, so y goes there and the root keeps two children.
    QTest::newRow("the last node of that text wins")
        << QStringList{"A", "B", "A"} << QStringList{"x", "A", "y"} << "Groups/B/A/y" << 2;
    // Before the last step the tree reads A, x, T, B, y, T from top to bottom. The T below A was
    // added last, but the T below B stands last in the tree, so z goes under B.
    QTest::newRow("last in the tree's order, not the last added")
        << QStringList{"A", "B", "B", "A", "T"} << QStringList{"x", "y", "T", "T", "z"} << "Groups/B/T/z" << 2;
}

void TestMainWindow::treeParentRule()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, channels);
    QFETCH(QString, lastPath);
    QFETCH(int, groupNodes);

    MainWindow form;
    GroupsTree *tree = form.groupsTree();
    // Overwritten on each turn, so it ends up as the id of the last channel, the one the rest of
    // the test looks at.
    int lastId = 0;
    for (int i = 0; i < groups.size(); ++i)
        lastId = form.addChannelNode({0, i}, groups.at(i), channels.at(i));

    QTreeWidgetItem *node = tree->nodeById(lastId);
    QVERIFY(node);
    QCOMPARE(nodePath(node), lastPath);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), groupNodes);
    const auto info = GroupsTree::nodeInfoOf(node);
    QVERIFY(info);
    QCOMPARE(info->position, (ChannelPosition{0, int(groups.size() - 1)}));
    QCOMPARE(info->channelName, channels.last());
    // Images follow the level; a fourth level has none.
    QCOMPARE(node->icon(0).isNull(), GroupsTree::levelOf(node) > 2);

    QTreeWidgetItem *parent = node->parent();
    // Taken before the removal, because the parent may be deleted together with the node.
    const int siblings = parent->childCount();
    // A group goes with its last channel; the root and a channel node that holds it stay.
    const bool groupGoes = siblings == 1 && parent->parent() && !GroupsTree::nodeInfoOf(parent);
    // Counted over the whole tree, which also shows whether the group went. In the row with
    // "Boiler" and "boiler" the last node is alone in its group, so two nodes go; in the row where
    // both share Boiler, one goes.
    const int nodesBefore = nodeCount(tree);
    form.removeChannelNode(lastId);
    QVERIFY(!tree->nodeById(lastId));
    QCOMPARE(nodeCount(tree), nodesBefore - (groupGoes ? 2 : 1));
    // The parent pointer may be used only if the group stayed; otherwise its node is gone.
    if (!groupGoes)
        QCOMPARE(parent->childCount(), siblings - 1);
}

// A group is looked up by its text in the tree as it stands now. The test changes the tree by
// removal, by direct insertion and by clear(), so a stale record of earlier nodes would give a
// wrong parent.
void TestMainWindow::treeFindsGroupsAfterNodesGo()
{
    MainWindow form;
    GroupsTree *tree = form.groupsTree();
    const int flow = form.addChannelNode({0, 0}, "Boiler", "Flow");
    form.addChannelNode({0, 1}, "Boiler", "Temp");
    // Boiler keeps Temp and so stays; the channel node "Flow" is the only one to go.
    form.removeChannelNode(flow);
    // "Flow" is gone: a channel of group Flow gets a group node of its own.
    const int level = form.addChannelNode({0, 2}, "Flow", "Level");
    QCOMPARE(nodePath(tree->nodeById(level)), QString("Groups/Flow/Level"));

    // Nodes put in the tree by other hands count too.
    new QTreeWidgetItem(tree->topLevelItem(0), {"Plant"});
    const int pump = form.addChannelNode({0, 3}, "Plant", "Pump");
    QCOMPARE(nodePath(tree->nodeById(pump)), QString("Groups/Plant/Pump"));
    // Boiler, Flow and Plant: the channel Pump used the Plant node put in by hand and did not make
    // a second one.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 3);

    // This takes the root away as well, so the next channel needs a new root and a new group.
    tree->clear();
    const int valve = form.addChannelNode({0, 4}, "Boiler", "Valve");
    QCOMPARE(nodePath(tree->nodeById(valve)), QString("Groups/Boiler/Valve"));
}

void TestMainWindow::groupGoesWithItsLastChannel()
{
    MainWindow form;
    GroupsTree *tree = form.groupsTree();
    const int flow = form.addChannelNode({0, 0}, "Boiler", "Flow");
    const int temp = form.addChannelNode({0, 1}, "Boiler", "Temp");
    const int level = form.addChannelNode({0, 2}, "Plant", "Level");
    const int nested = form.addChannelNode({0, 3}, "Level", "Pump"); // below the channel node Level

    form.removeChannelNode(flow);
    QCOMPARE(nodePath(tree->nodeById(temp)), QString("Groups/Boiler/Temp"));
    // Temp was the last channel of Boiler, so the group node goes with it and Plant is left as the
    // only child of the root.
    form.removeChannelNode(temp);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QString("Plant"));

    form.removeChannelNode(nested); // the channel node it hung below stays
    QCOMPARE(nodePath(tree->nodeById(level)), QString("Groups/Plant/Level"));
    // Level was the last one in Plant, so the removal takes two nodes.
    form.removeChannelNode(level);
    QCOMPARE(nodeCount(tree), 1); // the root stays
    QCOMPARE(tree->topLevelItem(0)->text(0), GroupsTree::RootText);
}

void TestMainWindow::lastWindowMadeBeforeTheFirstShowIsInFront()
{
    // As the start-up loader makes them: before the main window shows.
    MainWindow form;
    form.createChannelGraphWindow("Flow", {0, 0});
    GraphWindow *temp = form.createChannelGraphWindow("Temp", {0, 1});
    form.createChannelGraphWindow("Level", {0, 2});
    // Level was made last, so without this call it would be in front. The raise has to hold
    // through the first show.
    form.bringGraphWindowToFront({0, 1});
    form.show();
    QCOMPARE(form.mainStack()->currentWidget(), temp);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(temp->isVisible());
}

void TestMainWindow::windowsBehindTheFrontOneWaitHiddenAndUndrawn()
{
    // As the start-up loader makes and shows them, before the main window shows.
    MainWindow form;
    MainWindowChannelViews views(form);
    QList<GraphWindow *> windows;
    // Held by pointer because a QSignalSpy is a QObject and cannot be copied into a list. The
    // spies have no parent, so the test deletes them at the end.
    QList<QSignalSpy *> drawn;
    for (int slot = 0; slot < 3; ++slot) {
        GraphWindow *window = views.createChannelGraphWindow(QStringLiteral("Ch%1").arg(slot), {0, slot});
        // Fed while the main window is still hidden, so that there is something to draw once the
        // window is raised.
        window->feedChartPoint(window->title(), Sample{45000.5, double(slot), QString::number(slot)}, 0xFF);
        views.showGraphWindow({0, slot});
        windows << window;
        // Set up before the first show, so that even the earliest replot is counted.
        drawn << new QSignalSpy(window->chart()->plot(), &QCustomPlot::afterReplot);
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.mainStack()->currentWidget(), windows.last());
    QTRY_VERIFY(drawn.last()->count() > 0);
    // The front window has drawn by now; the extra wait gives a late replot of the other two time
    // to show up before their counts are compared with zero.
    QTest::qWait(100);
    for (int slot = 0; slot < 2; ++slot) {
        QVERIFY(!windows[slot]->isVisible());
        QCOMPARE(drawn[slot]->count(), 0);
    }

    // Raised, a window draws what it was given while it waited.
    form.bringGraphWindowToFront({0, 0});
    QTRY_VERIFY(drawn.first()->count() > 0);
    QVERIFY(windows.first()->isVisible());
    QVERIFY(!windows.last()->isVisible());
    qDeleteAll(drawn);
}

void TestMainWindow::titleChartHiddenBehindAGraphWindowStandsStill()
{
    MainWindow form;
    form.show();
    // The chart keeps the same series object throughout, so this pointer also shows the later
    // steps.
    const ChartSeries *curve = form.titleChart()->series(0);
    const double lastX = curve->last().x;
    GraphWindow *flow = form.createChannelGraphWindow("Flow", {0, 0});
    // The tick is called by hand although the chart is covered: the handler itself must do nothing
    // then, whatever the timer does.
    form.onTitleAnimationTick();
    QCOMPARE(curve->last().x, lastX);

    delete flow; // the title chart is in front again and moves on from where it stood
    form.onTitleAnimationTick();
    // Exactly one step further. The test does not run the event loop after reading lastX, so the
    // timer cannot add steps of its own.
    QCOMPARE(curve->last().x, lastX + 1);
}

void TestMainWindow::titleAnimationTimerRunsOnlyWhileTheChartCanBeSeen()
{
    MainWindow form;
    form.show();
    QTimer *timer = form.titleAnimationTimer();
    QVERIFY(timer->isActive());

    // A new graph window goes to the front, which covers the title chart and must stop the timer.
    GraphWindow *flow = form.createChannelGraphWindow("Flow", {0, 0});
    QVERIFY2(!timer->isActive(), "behind a graph window");
    // Deleting the window takes it out of the stack, and the title chart comes to the front
    // without any further call.
    delete flow;
    QVERIFY2(timer->isActive(), "in front again");

    form.showPage(MainWindow::PageChannelsIndex);
    QVERIFY2(!timer->isActive(), "page 'Channels'");
    form.showPage(MainWindow::PageMainIndex);
    QVERIFY2(timer->isActive(), "page 'Main' again");

    form.hide();
    QVERIFY2(!timer->isActive(), "window hidden");
    form.show();
    QVERIFY2(timer->isActive(), "window shown again");

    // After this the change of pages, which started the timer again a few lines above, must leave
    // it stopped.
    form.stopTitleAnimation();
    form.showPage(MainWindow::PageChannelsIndex);
    form.showPage(MainWindow::PageMainIndex);
    QVERIFY2(!timer->isActive(), "stopped for good");
}

// Channels the start-up loader started cover the title chart from the first show on;
// its animation goes on once they are gone.
void TestMainWindow::titleAnimationWaitsBehindWindowsLoadedBeforeTheShow()
{
    MainWindow form;
    GraphWindow *flow = form.createChannelGraphWindow("Flow", {0, 0});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Showing the form alone would start the timer; the Flow window in front must prevent that.
    QVERIFY(!form.titleAnimationTimer()->isActive());

    const ChartSeries *curve = form.titleChart()->series(0);
    const double lastX = curve->last().x;
    delete flow;
    QVERIFY(form.titleAnimationTimer()->isActive());
    // Here the real timer has to move the curve, so the test waits in the event loop and does not
    // call the tick itself.
    QTRY_VERIFY(curve->last().x > lastX);
}

void TestMainWindow::graphWindowsStack()
{
    MainWindow form;
    form.show();
    QStackedWidget *stack = form.mainStack();
    QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(form.titleChart()));

    GraphWindow *first = form.createChannelGraphWindow("Flow", {0, 0});
    GraphWindow *second = form.createChannelGraphWindow("Temp", {0, 1});
    // Port 2 is used while port 1 has no window: positions need not follow one another without
    // gaps.
    GraphWindow *third = form.createChannelGraphWindow("Level", {2, 0});
    QVERIFY(first && second && third);
    QCOMPARE(stack->currentWidget(), third);
    QCOMPARE(form.graphWindow({0, 1}), second);
    QCOMPARE(third->title(), QString("Level"));
    QCOMPARE(third->portIndex(), 2);
    QCOMPARE(third->slotIndex(), 0);
    QCOMPARE(third->parentWidget(), stack);

    form.bringGraphWindowToFront({0, 0});
    QCOMPARE(stack->currentWidget(), first);
    form.bringGraphWindowToFront({9, 5}); // empty entry
    QCOMPARE(stack->currentWidget(), first);
    // Slot 247 lies outside the range, so no window is made and the caller gets null.
    QCOMPARE(form.createChannelGraphWindow("Outside", {0, 247}), nullptr);

    delete second; // a removed channel's window leaves an empty entry behind
    QCOMPARE(form.graphWindow({0, 1}), nullptr);
    // A point that comes late for the deleted window. There is no result to compare; the call just
    // has to cope with the empty entry.
    form.feedChartPoint("Temp", {0, 1}, Sample{45000.5, 1, "1"});
}

void TestMainWindow::treeClickRaisesWindowAndShowsMainPage()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    GroupsTree *tree = form.groupsTree();
    const int flowNode = form.addChannelNode({0, 0}, "Boiler", "Flow");
    GraphWindow *flow = form.createChannelGraphWindow("Flow", {0, 0});
    form.addChannelNode({0, 1}, "Boiler", "Temp");
    GraphWindow *temp = form.createChannelGraphWindow("Temp", {0, 1});
    // visualItemRect() gives an empty rectangle for a node inside a collapsed parent, and the
    // click below would then miss it.
    tree->expandAll();

    QTreeWidgetItem *flowItem = tree->nodeById(flowNode);
    tree->setCurrentItem(flowItem);
    QCOMPARE(form.mainStack()->currentWidget(), flow);
    QCOMPARE(form.commStatusBar()->panelText(0), QString("Flow"));

    form.bringGraphWindowToFront({0, 1});
    QCOMPARE(form.mainStack()->currentWidget(), temp);
    form.showPage(MainWindow::PageChannelsIndex);
    // A click on the node that is already selected raises its window again.
    const QRect rect = tree->visualItemRect(flowItem);
    // The node is still the current one, so no change of selection is signalled. The click alone
    // has to bring back page Main and raise the window.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(form.currentPage(), MainWindow::PageMainIndex);
    QCOMPARE(form.mainStack()->currentWidget(), flow);
}

void TestMainWindow::selectionOnGroupOnlyChangesPanelZero()
{
    MainWindow form;
    form.addChannelNode({0, 0}, "Boiler", "Flow");
    form.createChannelGraphWindow("Flow", {0, 0});
    // Read after the graph window was made, so a raise or a return to the title chart caused by
    // the group node would be noticed.
    QWidget *before = form.mainStack()->currentWidget();
    QTreeWidgetItem *group = form.groupsTree()->topLevelItem(0)->child(0);
    form.groupsTree()->setCurrentItem(group);
    QCOMPARE(form.commStatusBar()->panelText(0), QString("Boiler"));
    QCOMPARE(form.mainStack()->currentWidget(), before);
}

void TestMainWindow::animationKeepsFiftyPoints()
{
    MainWindow form;
    TitleChart *chart = form.titleChart();
    QList<double> firstX, lastX;
    // Records both ends of each curve before the first step, as the later checks are relative to
    // them.
    for (int i = 0; i < TitleChart::SeriesCount; ++i) {
        QCOMPARE(chart->series(i)->count(), 50);
        firstX.append(chart->series(i)->point(0).x);
        lastX.append(chart->series(i)->last().x);
    }
    // Ticks have no effect while the chart cannot be seen, so the form must be shown first.
    form.show();
    for (int step = 0; step < 20; ++step)
        form.onTitleAnimationTick();
    // The picture is saved only if the environment names a file; the checks do not depend on it.
    if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT_TITLE")) {
        chart->view()->replotNow();
        form.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_TITLE"));
    }
    for (int i = 0; i < TitleChart::SeriesCount; ++i) {
        const ChartSeries *series = chart->series(i);
        QCOMPARE(series->count(), 50);
        // Each step drops the oldest point and adds one at the end. A curve running from x = 1 to
        // 50 would run from 21 to 70 after 20 steps, still with 50 points.
        QCOMPARE(series->point(0).x, firstX.at(i) + 20);
        QCOMPARE(series->last().x, lastX.at(i) + 20);
        for (int p = 1; p < series->count(); ++p) {
            const double rise = series->point(p).y - series->point(p - 1).y;
            // With 50 points these are indices 30 to 49. The first rise checked leads from the
            // last original point to the first new one.
            if (p >= series->count() - 20) // the points the animation added
                QVERIFY2(rise >= -10 && rise <= 39, qPrintable(QString::number(rise)));
        }
    }
}

void TestMainWindow::animationSwingsWithinBounds()
{
    // A chart on its own, without a main window: step() is called directly, so the rule about
    // hidden charts does not come in.
    TitleChart chart;
    // The starting values lie far outside the ranges on the wrong side, so the first step replaces
    // them all.
    int minElevation = 1000, maxElevation = -1000, minRotation = 1000, maxRotation = -1000;
    int minZoom = 1000, maxZoom = -1000;
    // Long enough for each value to reach both ends of its swing; with too few steps the exact
    // comparisons below would fail.
    for (int step = 0; step < 700; ++step) {
        chart.step();
        minElevation = std::min(minElevation, chart.elevation());
        maxElevation = std::max(maxElevation, chart.elevation());
        minRotation = std::min(minRotation, chart.rotation());
        maxRotation = std::max(maxRotation, chart.rotation());
        minZoom = std::min(minZoom, chart.zoom());
        maxZoom = std::max(maxZoom, chart.zoom());
        // The view has to follow at once, on each step, not just at the end.
        QCOMPARE(chart.view()->elevation3D(), double(chart.elevation()));
        QCOMPARE(chart.view()->zoom3D(), double(chart.zoom()));
    }
    // Exact comparisons check two things: the value really reaches both ends, and it does not go
    // past them.
    QCOMPARE(minElevation, 279);
    QCOMPARE(maxElevation, 351);
    QCOMPARE(minRotation, 249);
    QCOMPARE(maxRotation, 351);
    QCOMPARE(minZoom, 1);
    QCOMPARE(maxZoom, 201);
    QVERIFY(chart.view()->is3D());
}

// Each step moves the curves and turns the box: what the page shows changes every
// time, and the dark gradient of the page goes on around the box.
void TestMainWindow::everyStepShowsANewPicture()
{
    MainWindow form;
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // From here the chart moves only through the calls in the loop, so two grabs are exactly one
    // step apart.
    form.titleAnimationTimer()->stop();
    ChartView *view = form.titleChart()->view();
    QImage previous = view->grab().toImage();
    for (int step = 0; step < 5; ++step) {
        form.onTitleAnimationTick();
        const QImage shown = view->grab().toImage();
        QVERIFY2(shown != previous, qPrintable(QString("step %1").arg(step)));
        previous = shown;
    }
    // One pixel in from the edge, at the left side, clear of the box in the middle.
    const QColor topCorner = previous.pixelColor(1, 1);
    const QColor bottomCorner = previous.pixelColor(1, previous.height() - 2);
    // With a blue of 60 at the top, the bottom must have at least 101 and almost no red.
    QVERIFY2(bottomCorner.blue() > topCorner.blue() + 40 && bottomCorner.red() < 10,
             qPrintable(topCorner.name() + " " + bottomCorner.name()));
}

void TestMainWindow::stopTitleAnimationIsForGood()
{
    MainWindow form;
    // Neither timer may run before the first show.
    QVERIFY(!form.clockTimer()->isActive());
    QVERIFY(!form.titleAnimationTimer()->isActive());
    form.show();
    QVERIFY(form.clockTimer()->isActive());
    QVERIFY(form.titleAnimationTimer()->isActive());
    QCOMPARE(form.titleAnimationTimer()->interval(), 50);
    form.stopTitleAnimation();
    QVERIFY(!form.titleAnimationTimer()->isActive());
    // Hiding and showing again normally restarts the animation, so this is the case in which the
    // stop could be undone.
    form.hide();
    form.show();
    QVERIFY(!form.titleAnimationTimer()->isActive());
    // The stop concerns the animation alone; the clock starts again with the window.
    QVERIFY(form.clockTimer()->isActive());
}

void TestMainWindow::commandsHiddenUntilConnected()
{
    MainWindow form;
    form.show();
    QAction *options = form.commandAction(MainCommand::Options);
    QVERIFY(!options->isVisible());
    QToolButton *addButton = form.findChild<QToolButton *>("addChannelButton");
    QVERIFY(addButton && !addButton->isVisible());

    int optionsOpened = 0, addOpened = 0;
    // Connecting a handler is what makes the command visible, both as an action and as a button.
    form.connectCommand(MainCommand::Options, [&] { ++optionsOpened; });
    form.connectCommand(MainCommand::AddNewChannel, [&] { ++addOpened; });
    QVERIFY(options->isVisible());
    QVERIFY(addButton->isVisible());
    options->trigger();
    QTest::mouseClick(addButton, Qt::LeftButton);
    // Exactly one call each: a handler connected twice would give 2.
    QCOMPARE(optionsOpened, 1);
    QCOMPARE(addOpened, 1);

    QToolButton *listButton = form.findChild<QToolButton *>("channelListButton");
    QTest::mouseClick(listButton, Qt::LeftButton);
    QCOMPARE(form.currentPage(), MainWindow::PageChannelsIndex);
    QToolButton *openLogButton = form.findChild<QToolButton *>("openLogFileButton");
    QVERIFY(!openLogButton->isVisible()); // no Charts page yet: no dead button
    form.setChartsPage(new QWidget);
    QVERIFY(openLogButton->isVisible());
    QTest::mouseClick(openLogButton, Qt::LeftButton);
    QCOMPARE(form.currentPage(), MainWindow::PageChartsIndex);
}

// A thread sends reports as the polling side does, and the window must apply them in its own
// thread, in order and without loss.
void TestMainWindow::workerReportsArriveInOrderAndRender()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList names{"Flow", "Temp"};
    for (int slot = 0; slot < names.size(); ++slot) {
        form.channelList()->addRow({names.at(slot), "Boiler", "100", "50", "200", "COM3", "1", "3",
                                     QString::number(slot)});
        form.addChannelNode({0, slot}, "Boiler", names.at(slot));
        form.createChannelGraphWindow(names.at(slot), {0, slot});
    }

    constexpr int Samples = 300;
    std::thread worker([&form, &names] {
        // The thread sees just the reporting interface of the window, not its widgets, which
        // belong to the GUI thread.
        EngineReport &report = form;
        for (int i = 1; i <= Samples; ++i) {
            for (int slot = 0; slot < names.size(); ++slot) {
                // x rises with each sample, so the order of arrival can be read from the curve
                // afterwards.
                const double x = 45000.0 + i / 86400.0;
                // Flow stays between 10 and 26 and Temp between 20 and 36, so the two curves have
                // different values.
                const double y = (slot + 1) * 10 + (i % 17);
                const QString text = QString::number(i);
                report.feedChartPoint(names.at(slot), {0, slot}, Sample{x, y, text});
                report.showChannelValue(names.at(slot), text);
            }
            // Sent last in each round, which makes it the mark the test can wait for.
            report.showCommMessage(QString("Temp : message %1").arg(i));
        }
    });
    // The GUI thread waits here and handles no events, so all 1500 reports (five for each of 300
    // rounds) are sent before the window handles them in its loop. A report call that waited for
    // the GUI thread would hang the test here.
    worker.join();

    // The last message was sent after all points and values. Once it is shown they have been
    // applied too, so the checks below need no waiting.
    QTRY_COMPARE_WITH_TIMEOUT(form.commStatusBar()->panelText(1), QString("Temp : message %1").arg(Samples), 10000);
    for (int slot = 0; slot < names.size(); ++slot) {
        QCOMPARE(form.channelList()->topLevelItem(slot)->text(ChannelList::ValueColumn), QString::number(Samples));
        ChartSeries *series = form.graphWindow({0, slot})->chartModel()->findSeriesByTitle(names.at(slot));
        QVERIFY(series);
        QCOMPARE(series->count(), Samples);
        for (int i = 1; i < series->count(); ++i)
            QVERIFY(series->point(i).x > series->point(i - 1).x); // applied in the order produced
    }

    // Temp was created last and is in front. Drawing it now makes sure the picture has the newest
    // points.
    form.graphWindow({0, 1})->chart()->replotNow();
    const QImage shot = form.grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY2(distinctColours(shot) > 20, "the main window looks blank");
    if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT"))
        shot.save(qEnvironmentVariable("KESTROVA_SCREENSHOT"));
    form.showPage(MainWindow::PageChannelsIndex);
    if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT_LIST"))
        form.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_LIST"));
}

// A window behind another takes its points without drawing them; brought to
// the front, it draws every one of them, the newest included.
void TestMainWindow::pointsForAWindowBehindAreDrawnInFront()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    GraphWindow *behind = form.createChannelGraphWindow("Flow", {0, 0});
    GraphWindow *front = form.createChannelGraphWindow("Temp", {0, 1});
    // Waits until the front window has drawn once, so that the drawing after start-up is under way
    // before the other window's count is taken.
    QTRY_VERIFY(front->chart()->replotCount() > 0);
    // A baseline, not zero, as the window may have been drawn when it was created.
    const int drawnBehind = behind->chart()->replotCount();

    constexpr int Samples = 200;
    std::thread worker([&form] {
        EngineReport &report = form;
        for (int i = 1; i <= Samples; ++i) {
            report.feedChartPoint("Flow", {0, 0}, Sample{45000.0 + i / 86400.0, double(i), QString::number(i)});
            report.feedChartPoint("Temp", {0, 1}, Sample{45000.0 + i / 86400.0, double(i), QString::number(i)});
        }
    });
    worker.join();
    ChartSeries *flow = nullptr;
    // The curve does not exist until its first point arrives, so the lookup is part of the
    // condition and is repeated on each try.
    QTRY_VERIFY((flow = behind->chartModel()->findSeriesByTitle("Flow")) && flow->count() == Samples);
    // Counts the points handed to the plot, not those in the model; a curve that has no graph yet
    // counts as 0.
    const auto drawnPoints = [](GraphWindow *window) {
        const QCPGraph *graph = window->chart()->graphOf(window->chartModel()->series(0));
        return graph ? graph->dataCount() : 0;
    };
    QTRY_COMPARE(drawnPoints(front), Samples);
    // By now the front window has drawn all its points, yet the one behind must not have been
    // drawn again.
    QCOMPARE(behind->chart()->replotCount(), drawnBehind);

    form.bringGraphWindowToFront({0, 0});
    QTRY_COMPARE(drawnPoints(behind), Samples);
    // Index 199 holds the sample with i = 200, whose value is 200.
    QCOMPARE(behind->chart()->graphOf(flow)->data()->at(Samples - 1)->value, double(Samples));
}

// Makes a main() with a QApplication. It may stand before the last test function, because moc
// takes the slots from the class declaration.
QTEST_MAIN(TestMainWindow)

void TestMainWindow::curveBroughtByAPointTakesItsChannelsColour()
{
    // Declared before the form, so it outlives it and needs no detaching at the end.
    PortRegistry registry;
    MainWindow form;
    form.setPortRegistry(&registry);
    MainWindowChannelViews views(form);
    const int port = registry.registerPort(QStringLiteral("ttyS7"));
    // The list of names and the slots are filled separately and must agree: Flow in slot 0, Temp
    // in slot 1.
    registry.channelNames(port).assign({QStringLiteral("Flow"), QStringLiteral("Temp")});
    registry.slot({port, 0}).channelName = QStringLiteral("Flow");
    registry.slot({port, 1}).channelName = QStringLiteral("Temp");
    const ChartColours flowColours{0x00336699, 0x000000, 0x008000, 0x00FFFF};
    views.setChartColours({port, 0}, flowColours);
    views.setChartColours({port, 1}, {0x00FF0000, 0x000000, 0x008000, 0x00FFFF});
    GraphWindow *tempWindow = views.createChannelGraphWindow(QStringLiteral("Temp"), {port, 1});
    ChartModel *model = tempWindow->chartModel();
    // Made beforehand in a colour other than the 0x00FF0000 stored for Temp, so a repaint by the
    // first point would be noticed.
    model->addSeries(QStringLiteral("Temp"), 0x0000FF00);

    // Flow is drawn in Temp's window too; its curve there comes with its first point.
    form.feedChartPoint(QStringLiteral("Flow"), {port, 1}, Sample{45000.5, 1.5, QStringLiteral("1.5")});
    form.feedChartPoint(QStringLiteral("Temp"), {port, 1}, Sample{45000.5, 7, QStringLiteral("7")});
    QTRY_COMPARE(model->seriesCount(), 2);
    QTRY_COMPARE(model->findSeriesByTitle(QStringLiteral("Temp"))->count(), 1);
    // The point came in for Temp's position, slot 1, but the colour must be found by the name
    // Flow, whose colours are those of slot 0.
    QCOMPARE(model->findSeriesByTitle(QStringLiteral("Flow"))->colour(), flowColours.point);
    // A curve that is there already keeps the colour it has.
    QCOMPARE(model->findSeriesByTitle(QStringLiteral("Temp"))->colour(), 0x0000FF00u);
    QCOMPARE(views.chartColours({port, 0}), flowColours);

    // A removed channel's colours go with its window.
    views.destroyGraphWindow({port, 0});
    // Flow had no window of its own here, yet the call must still put its colours back to the
    // default.
    QCOMPARE(views.chartColours({port, 0}), ChartColours{});
}

#include "tst_mainwindow.moc"
