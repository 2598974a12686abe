#include "ChartModel.h"

#include <QSignalSpy>
#include <QTest>

class TestChartModel : public QObject {
    Q_OBJECT
private slots:
    void findSeriesByTitle_data();
    void findSeriesByTitle();
    void capDropsOldestPoint();
    void feedPointReachesEveryCurveOfThatTitle();
    void feedPointCreatesMissingCurve();
    void changesInsideAnUpdateAreAnnouncedOnce();
    void deleteOldestKeepsOrder();
    void breakSeriesEndsTheStretch_data();
    void breakSeriesEndsTheStretch();
};

void TestChartModel::findSeriesByTitle_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("exact") << QStringList{"Flow", "Level"} << "Level" << 1;
    QTest::newRow("letter case counts") << QStringList{"flow", "Flow"} << "Flow" << 1;
    QTest::newRow("first of two") << QStringList{"A", "Flow", "Flow"} << "Flow" << 1;
    QTest::newRow("no partial match") << QStringList{"Flow 2", " Flow"} << "Flow" << -1;
    QTest::newRow("empty chart") << QStringList{} << "Flow" << -1;
}

void TestChartModel::findSeriesByTitle()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, wanted);
    QFETCH(int, expectedIndex);

    ChartModel model;
    for (const QString &title : titles)
        model.addSeries(title, 0);
    ChartSeries *found = model.findSeriesByTitle(wanted);
    QCOMPARE(model.indexOf(found), expectedIndex);
    QCOMPARE(found == nullptr, expectedIndex < 0);
}

void TestChartModel::capDropsOldestPoint()
{
    ChartModel model;
    ChartSeries *series = model.addSeries("Flow", 0xFF);
    for (int i = 0; i < ChartSeries::MaxLivePoints; ++i)
        series->addPointCapped(i, i * 2.0);
    QCOMPARE(series->count(), 90000);
    QCOMPARE(series->point(0).x, 0.0);

    series->addPointCapped(90000, -1, "Flow -1");
    QCOMPARE(series->count(), 90000);
    QCOMPARE(series->point(0).x, 1.0);
    QCOMPARE(series->point(0).y, 2.0);
    QCOMPARE(series->last().x, 90000.0);
    QCOMPARE(series->last().label, QString("Flow -1"));
}

void TestChartModel::feedPointReachesEveryCurveOfThatTitle()
{
    ChartModel model;
    ChartSeries *first = model.addSeries("Flow", 1);
    ChartSeries *other = model.addSeries("Level", 2);
    ChartSeries *second = model.addSeries("Flow", 3);

    model.feedPoint("Flow", 45000.5, 23.5, "Flow 23.5", 9);

    QCOMPARE(model.seriesCount(), 3);
    QCOMPARE(first->count(), 1);
    QCOMPARE(second->count(), 1);
    QCOMPARE(other->count(), 0);
    QCOMPARE(second->last().y, 23.5);
    QCOMPARE(second->last().label, QString("Flow 23.5"));
    QCOMPARE(first->colour(), 1u);
}

void TestChartModel::feedPointCreatesMissingCurve()
{
    ChartModel model;
    model.addSeries("Flow", 1);
    QSignalSpy listChanged(&model, &ChartModel::seriesListChanged);

    model.feedPoint("Level", 45000.5, 7, "Level 7", 0x00FF00);
    model.feedPoint("Level", 45000.6, 8, "Level 8", 0x00FF00);

    QCOMPARE(listChanged.count(), 1);
    ChartSeries *created = model.findSeriesByTitle("Level");
    QVERIFY(created);
    QCOMPARE(model.indexOf(created), 1);
    QCOMPARE(created->colour(), 0x00FF00u);
    QCOMPARE(created->count(), 2);
}

void TestChartModel::changesInsideAnUpdateAreAnnouncedOnce()
{
    ChartModel model;
    ChartSeries *series = model.addSeries("Flow", 0);
    QSignalSpy dataChanged(&model, &ChartModel::dataChanged);
    QSignalSpy lookChanged(&model, &ChartModel::lookChanged);

    model.beginUpdate();
    for (int i = 0; i < 1000; ++i)
        series->addPoint(i, i);
    series->setColour(0xFF);
    series->setVisible(false);
    QCOMPARE(dataChanged.count(), 0);
    model.endUpdate();

    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(lookChanged.count(), 1);
    series->addPoint(1000, 1);
    QCOMPARE(dataChanged.count(), 2);
}

void TestChartModel::deleteOldestKeepsOrder()
{
    ChartModel model;
    ChartSeries *series = model.addSeries("Flow", 0);
    for (int i = 0; i < 10; ++i)
        series->addPoint(i, i);
    series->deleteOldest(3);
    QCOMPARE(series->count(), 7);
    QCOMPARE(series->point(0).x, 3.0);
    series->deleteOldest(100);
    QCOMPARE(series->count(), 0);
    series->deleteOldest();
    QCOMPARE(series->count(), 0);
}

void TestChartModel::breakSeriesEndsTheStretch_data()
{
    QTest::addColumn<int>("pointsBefore");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QString>("expected"); // the curve afterwards: values, "-" for a break

    QTest::newRow("a break between two stretches") << 2 << 1 << "1 2 - 9";
    QTest::newRow("a second break adds nothing") << 2 << 2 << "1 2 - 9";
    QTest::newRow("an empty curve stays empty") << 0 << 1 << "9";
}

void TestChartModel::breakSeriesEndsTheStretch()
{
    QFETCH(int, pointsBefore);
    QFETCH(int, breaks);
    QFETCH(QString, expected);

    ChartModel model;
    ChartSeries *flow = model.addSeries("Flow", 0xFF);
    ChartSeries *other = model.addSeries("Other", 0xFF00);
    for (int i = 1; i <= pointsBefore; ++i) {
        model.feedPoint("Flow", i, i, QString(), 0xFF);
        model.feedPoint("Other", i, i, QString(), 0xFF00);
    }
    for (int i = 0; i < breaks; ++i)
        model.breakSeries("Flow");
    model.feedPoint("Flow", 10, 9, QString(), 0xFF);

    QStringList curve;
    for (int i = 0; i < flow->count(); ++i)
        curve << (flow->point(i).isNull ? QString("-") : QString::number(flow->point(i).y));
    QCOMPARE(curve.join(' '), expected);
    if (pointsBefore > 0) // the break lies at the last point's time, so the X values keep their order
        QCOMPARE(flow->point(pointsBefore).x, double(pointsBefore));
    QCOMPARE(other->count(), pointsBefore); // other titles keep their line
}

QTEST_GUILESS_MAIN(TestChartModel)
#include "tst_chartmodel.moc"
