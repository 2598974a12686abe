#include "charts/grid/ValueGridModel.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartTime.h"

#include <QSignalSpy>
#include <QtTest>

// What the value grid announces after a redraw: rows for new points, changed
// cells only where points moved or arrived, and a reset when the curves change.
class TestValueGridModel : public QObject {
    Q_OBJECT

private slots:
    void announcesOnlyWhatChanged_data();
    void announcesOnlyWhatChanged();
    void newCurveResetsTheTable();
    void pagesShowTheirOwnPoints_data();
    void pagesShowTheirOwnPoints();
    void pointsArrivingOnTheLastPage();
    void pageBeyondTheEndFallsBackToTheLast();
};

namespace {
constexpr int Page = ValueGridModel::PageRows;
constexpr int LongCurve = 2 * Page + Page / 2 + 1; // three pages, the last half full
constexpr int ShortCurve = Page + 7;

// A long curve whose value is its point number, and a shorter one beside it.
void fillLongCurves(ChartModel &chart)
{
    chart.beginUpdate();
    ChartSeries *flow = chart.addSeries("Flow", 0x0000FF);
    ChartSeries *level = chart.addSeries("Level", 0x00FF00);
    for (int i = 0; i < LongCurve; ++i) {
        flow->addPoint(45000 + i / 86400.0, i);
        if (i < ShortCurve)
            level->addPoint(45000 + i / 86400.0, -i);
    }
    chart.endUpdate();
}
} // namespace

using Range = QList<int>; // first row, last row, first column, last column

void TestValueGridModel::announcesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("insertedRows");
    QTest::addColumn<QList<Range>>("changedCells");
    QTest::newRow("point appended to the longest curve") << "append long" << 1 << QList<Range>{};
    QTest::newRow("point appended to the shorter curve") << "append short" << 0 << QList<Range>{{1, 2, 2, 3}};
    QTest::newRow("oldest point dropped") << "drop oldest" << 0 << QList<Range>{{0, 2, 0, 1}};
    QTest::newRow("nothing new") << "none" << 0 << QList<Range>{};
}

void TestValueGridModel::announcesOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(int, insertedRows);
    QFETCH(QList<Range>, changedCells);
    ChartModel chart;
    ChartSeries *flow = chart.addSeries("Flow", 0x0000FF);
    ChartSeries *level = chart.addSeries("Level", 0x00FF00);
    for (int i = 0; i < 3; ++i)
        flow->addPoint(45000 + i, i);
    level->addPoint(45000, 7);
    ValueGridModel grid(&chart);
    QCOMPARE(grid.rowCount(), 3);

    if (change == "append long") {
        flow->addPoint(45003, 3);
    } else if (change == "append short") {
        level->addPoint(45001, 8);
    } else if (change == "drop oldest") {
        flow->addPoint(45003, 3);
        flow->deleteOldest();
    }
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    grid.recalculate();

    QCOMPARE(reset.count(), 0);
    QCOMPARE(grid.rowCount(), 3 + insertedRows);
    QCOMPARE(inserted.count(), insertedRows > 0 ? 1 : 0);
    QList<Range> announced;
    for (const QList<QVariant> &signal : changed) {
        const QModelIndex topLeft = signal.at(0).toModelIndex();
        const QModelIndex bottomRight = signal.at(1).toModelIndex();
        announced.append({topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column()});
    }
    QCOMPARE(announced, changedCells);
    if (change == "drop oldest")
        QCOMPARE(grid.data(grid.index(0, 1)).toString(), QStringLiteral("1"));
}

void TestValueGridModel::newCurveResetsTheTable()
{
    ChartModel chart;
    chart.addSeries("Flow", 0x0000FF)->addPoint(45000, 1);
    ValueGridModel grid(&chart);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    chart.removeSeriesAt(0);
    chart.addSeries("Level", 0x00FF00)->addPoint(45000, 2);
    grid.recalculate();
    QCOMPARE(reset.count(), 2);
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Level"));
    QCOMPARE(grid.data(grid.index(0, 1)).toString(), QStringLiteral("2"));
}

void TestValueGridModel::pagesShowTheirOwnPoints_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rows");
    QTest::newRow("start") << 0 << Page;
    QTest::newRow("middle") << 1 << Page;
    QTest::newRow("end") << 2 << LongCurve - 2 * Page;
}

void TestValueGridModel::pagesShowTheirOwnPoints()
{
    QFETCH(int, page);
    QFETCH(int, rows);
    ChartModel chart;
    fillLongCurves(chart);
    ValueGridModel grid(&chart);
    QCOMPARE(grid.pageCount(), 3);
    QCOMPARE(grid.pointCount(), LongCurve);
    QSignalSpy pages(&grid, &ValueGridModel::pagesChanged);
    grid.setPage(page);
    QCOMPARE(pages.count(), page == 0 ? 0 : 1);
    QCOMPARE(grid.page(), page);
    QCOMPARE(grid.rowCount(), rows);
    const int first = page * Page;
    for (int row : {0, rows / 2, rows - 1}) {
        QCOMPARE(grid.headerData(row, Qt::Vertical).toInt(), first + row);
        QCOMPARE(grid.data(grid.index(row, 1)).toString(), QString::number(first + row));
        const QString levelText = grid.data(grid.index(row, 3)).toString();
        QCOMPARE(levelText, first + row < ShortCurve ? QString::number(-(first + row)) : QString());
    }
    QCOMPARE(grid.data(grid.index(rows - 1, 0)).toString(),
             ChartTime::daysToText(chart.series(0)->point(first + rows - 1).x));
}

void TestValueGridModel::pointsArrivingOnTheLastPage()
{
    ChartModel chart;
    ChartSeries *flow = chart.addSeries("Flow", 0x0000FF);
    for (int i = 0; i < Page - 1; ++i)
        flow->addPoint(i, i);
    ValueGridModel grid(&chart);
    QCOMPARE(grid.pageCount(), 1);
    QSignalSpy pages(&grid, &ValueGridModel::pagesChanged);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    // The page fills, then a second begins: the first stays shown and whole.
    flow->addPoint(Page - 1, Page - 1);
    flow->addPoint(Page, Page);
    grid.recalculate();
    QCOMPARE(grid.rowCount(), Page);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(grid.pageCount(), 2);
    QCOMPARE(pages.count(), 1);
    grid.setPage(1);
    QCOMPARE(grid.rowCount(), 1);
    flow->addPoint(Page + 1, Page + 1);
    grid.recalculate();
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.data(grid.index(1, 1)).toString(), QString::number(Page + 1));
}

void TestValueGridModel::pageBeyondTheEndFallsBackToTheLast()
{
    ChartModel chart;
    fillLongCurves(chart);
    ValueGridModel grid(&chart);
    grid.setPage(99);
    QCOMPARE(grid.page(), 2);
    chart.series(0)->deleteOldest(Page + Page / 2);
    grid.recalculate();
    QCOMPARE(grid.pageCount(), 2);
    QCOMPARE(grid.page(), 1);
    QCOMPARE(grid.data(grid.index(0, 1)).toString(), QString::number(Page + Page + Page / 2));
    chart.series(0)->clear();
    chart.series(1)->clear();
    grid.recalculate();
    QCOMPARE(grid.page(), 0);
    QCOMPARE(grid.rowCount(), 0);
}

QTEST_MAIN(TestValueGridModel)
#include "tst_valuegridmodel.moc"
