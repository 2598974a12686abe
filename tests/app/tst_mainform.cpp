#include "TChannelList.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TChartView.h"
#include "TCommStatusBar.h"
#include "TGraphForm.h"
#include "TGroupsTree.h"
#include "TMainForm.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TTitleChart.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// Graph windows report a missing channel file when they are raised again.
class QuietSeam final : public TMessageSeam {
public:
    void Show(const QString &, const QString &) override {}
    bool Ask(const QString &, const QString &) override { return false; }
};

QString nodePath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join('/');
}

// Pixels of a colour close to pure red inside a rectangle of the image.
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void statusPanelsDrawAsDesigned();
    void messageClearing_data();
    void messageClearing();
    void hintsReachPanelZero();

    void treeParentRule_data();
    void treeParentRule();
    void graphWindowsStack();
    void treeClickRaisesWindowAndShowsMainPage();
    void selectionOnGroupOnlyChangesPanelZero();

    void animationKeepsFiftyPoints();
    void animationSwingsWithinBounds();
    void stopTitleAnimationIsForGood();

    void commandsHiddenUntilConnected();
    void workerReportsArriveInOrderAndRender();

private:
    QTemporaryDir home;
    QuietSeam quietSeam;
};

void TestMainForm::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    TMessageSeam::Install(&quietSeam);
}

void TestMainForm::statusPanelsDrawAsDesigned()
{
    TMainForm form;
    form.show();
    TCommStatusBar *bar = form.StatusBar1();
    QCOMPARE(bar->PanelTextColor(1), QColor(255, 0, 0));
    QCOMPARE(bar->PanelTextColor(0), bar->palette().color(QPalette::WindowText));

    const QRect panel1Text = bar->PanelRect(1).adjusted(25, 2, -2, -2);
    QCOMPARE(redPixels(bar->grab().toImage(), panel1Text), 0); // an empty panel 1 shows only its image
    QVERIFY(redPixels(bar->grab().toImage(), bar->PanelRect(1)) > 0);

    form.ShowCommMessage("Flow : TIME OUT");
    QCOMPARE(bar->PanelText(1), QString("Flow : TIME OUT"));
    QVERIFY(redPixels(bar->grab().toImage(), panel1Text) > 10);

    const QImage before = bar->grab().toImage().copy(bar->PanelRect(2));
    bar->SetPanelText(2, "never shown");
    QCOMPARE(bar->grab().toImage().copy(bar->PanelRect(2)), before);
}

void TestMainForm::messageClearing_data()
{
    QTest::addColumn<bool>("startupLoaded");
    QTest::addColumn<QList<int>>("errorCounts");
    QTest::addColumn<QList<bool>>("shownAfterTick"); // message still shown after tick 1, 2, 3, ...
    QTest::newRow("one failing port clears on the third tick")
        << true << QList<int>{3} << QList<bool>{true, true, false};
    QTest::newRow("no failing port keeps the message")
        << true << QList<int>{0, -2} << QList<bool>{true, true, true, true, true};
    QTest::newRow("three failing ports clear every tick")
        << true << QList<int>{1, 1, 1} << QList<bool>{false, false, false};
    QTest::newRow("nothing before start-up loading finished")
        << false << QList<int>{5} << QList<bool>{true, true, true, true};
}

void TestMainForm::messageClearing()
{
    QFETCH(bool, startupLoaded);
    QFETCH(QList<int>, errorCounts);
    QFETCH(QList<bool>, shownAfterTick);

    TMainForm form;
    TPortRegistry registry(&form);
    for (int i = 0; i < errorCounts.size(); ++i) {
        const int index = registry.RegisterPort(QString("COM%1").arg(i + 1));
        QCOMPARE(index, i);
        registry.ThreadTable[index]->ErrorCount = errorCounts.at(i);
    }
    registry.StartupLoaded = startupLoaded;
    form.SetPortRegistry(&registry);

    const QString message = "Flow : TIME OUT";
    form.ShowCommMessage(message);
    for (int tick = 0; tick < shownAfterTick.size(); ++tick) {
        form.Timer1Timer();
        QCOMPARE(form.StatusBar1()->PanelText(1).isEmpty(), !shownAfterTick.at(tick));
        if (!shownAfterTick.at(tick))
            form.ShowCommMessage(message); // the next error text arrives
    }
    if (!startupLoaded)
        QCOMPARE(form.MessageClearingCounter(), 0);
}

void TestMainForm::hintsReachPanelZero()
{
    TMainForm form;
    form.show();
    form.TreeView1()->setCurrentItem(form.TreeView1()->topLevelItem(0));
    QCOMPARE(form.StatusBar1()->PanelText(0), QString("Groups"));
    QLabel *link = form.findChild<QLabel *>("Label1");
    QVERIFY(link);
    QStatusTipEvent tip(link->statusTip());
    QCoreApplication::sendEvent(link, &tip);
    QCOMPARE(form.StatusBar1()->PanelText(0), QString("Visit our Web site !"));
    QStatusTipEvent cleared{QString()};
    QCoreApplication::sendEvent(link, &cleared);
    QCOMPARE(form.StatusBar1()->PanelText(0), QString());
}

void TestMainForm::treeParentRule_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QString>("lastPath");
    QTest::addColumn<int>("groupNodes"); // children of the root
    QTest::newRow("same group shares one node")
        << QStringList{"Boiler", "Boiler"} << QStringList{"Flow", "Temp"} << "Groups/Boiler/Temp" << 1;
    QTest::newRow("group differing in case gets its own node")
        << QStringList{"Boiler", "boiler"} << QStringList{"Flow", "Temp"} << "Groups/boiler/Temp" << 2;
    QTest::newRow("group named like a channel goes below that channel")
        << QStringList{"Boiler", "Flow"} << QStringList{"Flow", "Temp"} << "Groups/Boiler/Flow/Temp" << 1;
    QTest::newRow("group Groups is the root") << QStringList{"Groups"} << QStringList{"Flow"} << "Groups/Flow" << 1;
    QTest::newRow("the last node of that text wins")
        << QStringList{"A", "B", "A"} << QStringList{"x", "A", "y"} << "Groups/B/A/y" << 2;
}

void TestMainForm::treeParentRule()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, channels);
    QFETCH(QString, lastPath);
    QFETCH(int, groupNodes);

    TMainForm form;
    TGroupsTree *tree = form.TreeView1();
    int lastId = 0;
    for (int i = 0; i < groups.size(); ++i)
        lastId = form.AddChannelNode(i, 0, groups.at(i), channels.at(i));

    QTreeWidgetItem *node = tree->NodeById(lastId);
    QVERIFY(node);
    QCOMPARE(nodePath(node), lastPath);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), groupNodes);
    const auto info = TGroupsTree::FormInfoOf(node);
    QVERIFY(info);
    QCOMPARE(info->SlotIndex, groups.size() - 1);
    QCOMPARE(info->ChannelName, channels.last());
    // Images follow the level; a fourth level has none.
    QCOMPARE(node->icon(0).isNull(), TGroupsTree::LevelOf(node) > 2);

    QTreeWidgetItem *parent = node->parent();
    const int siblings = parent->childCount();
    form.RemoveChannelNode(lastId);
    QVERIFY(!tree->NodeById(lastId));
    QCOMPARE(parent->childCount(), siblings - 1); // the group node itself stays
}

void TestMainForm::graphWindowsStack()
{
    TMainForm form;
    form.show();
    QStackedWidget *stack = form.MainStack();
    QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(form.TitleChart()));

    TGraphForm *first = form.CreateChannelGraphWindow("Flow", 0, 0);
    TGraphForm *second = form.CreateChannelGraphWindow("Temp", 1, 0);
    TGraphForm *third = form.CreateChannelGraphWindow("Level", 0, 2);
    QVERIFY(first && second && third);
    QCOMPARE(stack->currentWidget(), third);
    QCOMPARE(form.GraphWindow(0, 1), second);
    QCOMPARE(third->Title(), QString("Level"));
    QCOMPARE(third->PortIndex(), 2);
    QCOMPARE(third->SlotIndex(), 0);
    QCOMPARE(third->parentWidget(), stack);

    form.BringGraphWindowToFront(0, 0);
    QCOMPARE(stack->currentWidget(), first);
    form.BringGraphWindowToFront(5, 9); // empty entry
    QCOMPARE(stack->currentWidget(), first);
    QCOMPARE(form.CreateChannelGraphWindow("Outside", 247, 0), nullptr);

    delete second; // a removed channel's window leaves an empty entry behind
    QCOMPARE(form.GraphWindow(0, 1), nullptr);
    form.FeedChartPoint("Temp", 0, 1, 45000.5, 1, "Temp 1", 0xFF);
}

void TestMainForm::treeClickRaisesWindowAndShowsMainPage()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TGroupsTree *tree = form.TreeView1();
    const int flowNode = form.AddChannelNode(0, 0, "Boiler", "Flow");
    TGraphForm *flow = form.CreateChannelGraphWindow("Flow", 0, 0);
    form.AddChannelNode(1, 0, "Boiler", "Temp");
    TGraphForm *temp = form.CreateChannelGraphWindow("Temp", 1, 0);
    tree->expandAll();

    QTreeWidgetItem *flowItem = tree->NodeById(flowNode);
    tree->setCurrentItem(flowItem);
    QCOMPARE(form.MainStack()->currentWidget(), flow);
    QCOMPARE(form.StatusBar1()->PanelText(0), QString("Flow"));

    form.BringGraphWindowToFront(1, 0);
    QCOMPARE(form.MainStack()->currentWidget(), temp);
    form.ShowPage(TMainForm::PageChannelsIndex);
    // A click on the node that is already selected raises its window again.
    const QRect rect = tree->visualItemRect(flowItem);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(form.CurrentPage(), TMainForm::PageMainIndex);
    QCOMPARE(form.MainStack()->currentWidget(), flow);
}

void TestMainForm::selectionOnGroupOnlyChangesPanelZero()
{
    TMainForm form;
    form.AddChannelNode(0, 0, "Boiler", "Flow");
    form.CreateChannelGraphWindow("Flow", 0, 0);
    QWidget *before = form.MainStack()->currentWidget();
    QTreeWidgetItem *group = form.TreeView1()->topLevelItem(0)->child(0);
    form.TreeView1()->setCurrentItem(group);
    QCOMPARE(form.StatusBar1()->PanelText(0), QString("Boiler"));
    QCOMPARE(form.MainStack()->currentWidget(), before);
}

void TestMainForm::animationKeepsFiftyPoints()
{
    TMainForm form;
    TTitleChart *chart = form.TitleChart();
    QList<double> firstX, lastX;
    for (int i = 0; i < TTitleChart::SeriesCount; ++i) {
        QCOMPARE(chart->Series(i)->Count(), 50);
        firstX.append(chart->Series(i)->Point(0).X);
        lastX.append(chart->Series(i)->Last().X);
    }
    form.show();
    for (int step = 0; step < 20; ++step)
        form.Timer2Timer();
    if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT_TITLE")) {
        chart->View()->ReplotNow();
        form.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_TITLE"));
    }
    for (int i = 0; i < TTitleChart::SeriesCount; ++i) {
        const TChartSeries *series = chart->Series(i);
        QCOMPARE(series->Count(), 50);
        QCOMPARE(series->Point(0).X, firstX.at(i) + 20);
        QCOMPARE(series->Last().X, lastX.at(i) + 20);
        for (int p = 1; p < series->Count(); ++p) {
            const double rise = series->Point(p).Y - series->Point(p - 1).Y;
            if (p >= series->Count() - 20) // the points the animation added
                QVERIFY2(rise >= -10 && rise <= 39, qPrintable(QString::number(rise)));
        }
    }
}

void TestMainForm::animationSwingsWithinBounds()
{
    TTitleChart chart;
    int minElevation = 1000, maxElevation = -1000, minRotation = 1000, maxRotation = -1000;
    int minZoom = 1000, maxZoom = -1000;
    for (int step = 0; step < 700; ++step) {
        chart.Step();
        minElevation = std::min(minElevation, chart.Elevation());
        maxElevation = std::max(maxElevation, chart.Elevation());
        minRotation = std::min(minRotation, chart.Rotation());
        maxRotation = std::max(maxRotation, chart.Rotation());
        minZoom = std::min(minZoom, chart.Zoom());
        maxZoom = std::max(maxZoom, chart.Zoom());
        QCOMPARE(chart.View()->Elevation3D(), double(chart.Elevation()));
        QCOMPARE(chart.View()->Zoom3D(), double(chart.Zoom()));
    }
    QCOMPARE(minElevation, 279);
    QCOMPARE(maxElevation, 351);
    QCOMPARE(minRotation, 249);
    QCOMPARE(maxRotation, 351);
    QCOMPARE(minZoom, 1);
    QCOMPARE(maxZoom, 201);
    QVERIFY(chart.View()->Is3D());
}

void TestMainForm::stopTitleAnimationIsForGood()
{
    TMainForm form;
    QVERIFY(!form.Timer1()->isActive());
    QVERIFY(!form.Timer2()->isActive());
    form.show();
    QVERIFY(form.Timer1()->isActive());
    QVERIFY(form.Timer2()->isActive());
    QCOMPARE(form.Timer2()->interval(), 50);
    form.StopTitleAnimation();
    QVERIFY(!form.Timer2()->isActive());
    form.hide();
    form.show();
    QVERIFY(!form.Timer2()->isActive());
    QVERIFY(form.Timer1()->isActive());
}

void TestMainForm::commandsHiddenUntilConnected()
{
    TMainForm form;
    form.show();
    QAction *options = form.CommandAction(TMainCommand::Options);
    QVERIFY(!options->isVisible());
    QToolButton *addButton = form.findChild<QToolButton *>("SpeedButton2");
    QVERIFY(addButton && !addButton->isVisible());

    int optionsOpened = 0, addOpened = 0;
    form.ConnectCommand(TMainCommand::Options, [&] { ++optionsOpened; });
    form.ConnectCommand(TMainCommand::AddNewChannel, [&] { ++addOpened; });
    QVERIFY(options->isVisible());
    QVERIFY(addButton->isVisible());
    options->trigger();
    QTest::mouseClick(addButton, Qt::LeftButton);
    QCOMPARE(optionsOpened, 1);
    QCOMPARE(addOpened, 1);

    QToolButton *listButton = form.findChild<QToolButton *>("SpeedButton1");
    QTest::mouseClick(listButton, Qt::LeftButton);
    QCOMPARE(form.CurrentPage(), TMainForm::PageChannelsIndex);
    QToolButton *openLogButton = form.findChild<QToolButton *>("SpeedButton4");
    QVERIFY(!openLogButton->isVisible()); // no Charts page yet: no dead button
    form.SetChartsPage(new QWidget);
    QVERIFY(openLogButton->isVisible());
    QTest::mouseClick(openLogButton, Qt::LeftButton);
    QCOMPARE(form.CurrentPage(), TMainForm::PageChartsIndex);
}

void TestMainForm::workerReportsArriveInOrderAndRender()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList names{"Flow", "Temp"};
    for (int slot = 0; slot < names.size(); ++slot) {
        form.ListViewMain()->AddRow({names.at(slot), "Boiler", "100", "50", "200", "COM3", "1", "3",
                                     QString::number(slot)});
        form.AddChannelNode(slot, 0, "Boiler", names.at(slot));
        form.CreateChannelGraphWindow(names.at(slot), slot, 0);
    }

    constexpr int Samples = 300;
    std::thread worker([&form, &names] {
        TEngineReport &report = form;
        for (int i = 1; i <= Samples; ++i) {
            for (int slot = 0; slot < names.size(); ++slot) {
                const double x = 45000.0 + i / 86400.0;
                const double y = (slot + 1) * 10 + (i % 17);
                const QString text = QString::number(i);
                report.FeedChartPoint(names.at(slot), 0, slot, x, y, names.at(slot) + " " + text, 0x0000FF);
                report.ShowChannelValue(names.at(slot), text);
            }
            report.ShowCommMessage(QString("Temp : message %1").arg(i));
        }
    });
    worker.join();

    QTRY_COMPARE_WITH_TIMEOUT(form.StatusBar1()->PanelText(1), QString("Temp : message %1").arg(Samples), 10000);
    for (int slot = 0; slot < names.size(); ++slot) {
        QCOMPARE(form.ListViewMain()->topLevelItem(slot)->text(TChannelList::ValueColumn), QString::number(Samples));
        TChartSeries *series = form.GraphWindow(0, slot)->ChartModel()->FindSeriesByTitle(names.at(slot));
        QVERIFY(series);
        QCOMPARE(series->Count(), Samples);
        for (int i = 1; i < series->Count(); ++i)
            QVERIFY(series->Point(i).X > series->Point(i - 1).X); // applied in the order produced
    }

    form.GraphWindow(0, 1)->Chart()->ReplotNow();
    const QImage shot = form.grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY2(distinctColours(shot) > 20, "the main window looks blank");
    if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT"))
        shot.save(qEnvironmentVariable("KESTROVA_SCREENSHOT"));
    form.ShowPage(TMainForm::PageChannelsIndex);
    if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT_LIST"))
        form.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_LIST"));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
