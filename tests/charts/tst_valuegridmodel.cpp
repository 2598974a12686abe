#include "charts/grid/ValueGridModel.h"
#include "charts/model/ChartModel.h"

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
};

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

QTEST_MAIN(TestValueGridModel)
#include "tst_valuegridmodel.moc"
