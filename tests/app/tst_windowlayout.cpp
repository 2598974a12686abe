// The main window's layout kept between runs: geometry, the splitter beside the
// tree, the page shown and the graph windows' share of chart and grid.
#include "app/MainWindow.h"
#include "app/WindowLayout.h"
#include "charts/windows/GraphWindow.h"

#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void layoutComesBackInTheNextRun();
    void unusablePageKeepsTheMainPage_data();
    void unusablePageKeepsTheMainPage();
};

void TestWindowLayout::layoutComesBackInTheNextRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("Kestrova.conf");
    int gridHeight = 0;
    {
        MainWindow first;
        first.resize(900, 520);
        first.move(40, 30);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.sideSplitter()->setSizes({300, 596});
        first.showPage(MainWindow::PageChannelsIndex);
        GraphWindow *graph = first.createChannelGraphWindow("Flow", {0, 0});
        QVERIFY(graph);
        graph->show();
        graph->restoreSplitterState(QByteArray()); // the designed share first
        QSplitter *split = graph->findChild<QSplitter *>("chartSplitter");
        const int total = split->sizes().at(0) + split->sizes().at(1);
        split->setSizes({total - 60, 60});
        QTRY_COMPARE(graph->grid()->height(), 60);
        gridHeight = graph->grid()->height();

        QSettings settings(file, QSettings::IniFormat);
        WindowLayout::save(first, settings);
    }

    MainWindow next;
    QSettings settings(file, QSettings::IniFormat);
    WindowLayout::restore(next, settings);
    GraphWindow *graph = next.createChannelGraphWindow("Flow", {0, 0});
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.size(), QSize(900, 520));
    QCOMPARE(next.pos(), QPoint(40, 30));
    QCOMPARE(next.sideSplitter()->sizes().at(0), 300);
    QCOMPARE(next.currentPage(), MainWindow::PageChannelsIndex);
    next.showPage(MainWindow::PageMainIndex);
    graph->show();
    QTRY_COMPARE(graph->grid()->height(), gridHeight);
}

void TestWindowLayout::unusablePageKeepsTheMainPage_data()
{
    QTest::addColumn<QVariant>("page");
    QTest::newRow("missing") << QVariant();
    QTest::newRow("beyond the pages") << QVariant(7);
    QTest::newRow("negative") << QVariant(-1);
    QTest::newRow("text") << QVariant("Charts");
}

void TestWindowLayout::unusablePageKeepsTheMainPage()
{
    QFETCH(QVariant, page);
    QTemporaryDir folder;
    QSettings settings(folder.filePath("Kestrova.conf"), QSettings::IniFormat);
    if (page.isValid())
        settings.setValue("Window/Page", page);
    settings.setValue("Window/Geometry", QByteArray("not a geometry"));
    MainWindow window;
    const QSize designed = window.size();
    WindowLayout::restore(window, settings);
    QCOMPARE(window.currentPage(), MainWindow::PageMainIndex);
    QCOMPARE(window.size(), designed);
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
