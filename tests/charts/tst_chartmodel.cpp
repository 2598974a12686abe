#include "TChartModel.h"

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

    TChartModel model;
    for (const QString &title : titles)
        model.AddSeries(title, 0);
    TChartSeries *found = model.FindSeriesByTitle(wanted);
    QCOMPARE(model.IndexOf(found), expectedIndex);
    QCOMPARE(found == nullptr, expectedIndex < 0);
}

void TestChartModel::capDropsOldestPoint()
{
    TChartModel model;
    TChartSeries *series = model.AddSeries("Flow", 0xFF);
    for (int i = 0; i < TChartSeries::kMaxLivePoints; ++i)
        series->AddPointCapped(i, i * 2.0);
    QCOMPARE(series->Count(), 90000);
    QCOMPARE(series->Point(0).X, 0.0);

    series->AddPointCapped(90000, -1, "Flow -1");
    QCOMPARE(series->Count(), 90000);
    QCOMPARE(series->Point(0).X, 1.0);
    QCOMPARE(series->Point(0).Y, 2.0);
    QCOMPARE(series->Last().X, 90000.0);
    QCOMPARE(series->Last().Label, QString("Flow -1"));
}

void TestChartModel::feedPointReachesEveryCurveOfThatTitle()
{
    TChartModel model;
    TChartSeries *first = model.AddSeries("Flow", 1);
    TChartSeries *other = model.AddSeries("Level", 2);
    TChartSeries *second = model.AddSeries("Flow", 3);

    model.FeedPoint("Flow", 45000.5, 23.5, "Flow 23.5", 9);

    QCOMPARE(model.SeriesCount(), 3);
    QCOMPARE(first->Count(), 1);
    QCOMPARE(second->Count(), 1);
    QCOMPARE(other->Count(), 0);
    QCOMPARE(second->Last().Y, 23.5);
    QCOMPARE(second->Last().Label, QString("Flow 23.5"));
    QCOMPARE(first->Colour(), 1u);
}

void TestChartModel::feedPointCreatesMissingCurve()
{
    TChartModel model;
    model.AddSeries("Flow", 1);
    QSignalSpy listChanged(&model, &TChartModel::SeriesListChanged);

    model.FeedPoint("Level", 45000.5, 7, "Level 7", 0x00FF00);
    model.FeedPoint("Level", 45000.6, 8, "Level 8", 0x00FF00);

    QCOMPARE(listChanged.count(), 1);
    TChartSeries *created = model.FindSeriesByTitle("Level");
    QVERIFY(created);
    QCOMPARE(model.IndexOf(created), 1);
    QCOMPARE(created->Colour(), 0x00FF00u);
    QCOMPARE(created->Count(), 2);
}

void TestChartModel::changesInsideAnUpdateAreAnnouncedOnce()
{
    TChartModel model;
    TChartSeries *series = model.AddSeries("Flow", 0);
    QSignalSpy dataChanged(&model, &TChartModel::DataChanged);
    QSignalSpy lookChanged(&model, &TChartModel::LookChanged);

    model.BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        series->AddPoint(i, i);
    series->SetColour(0xFF);
    series->SetVisible(false);
    QCOMPARE(dataChanged.count(), 0);
    model.EndUpdate();

    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(lookChanged.count(), 1);
    series->AddPoint(1000, 1);
    QCOMPARE(dataChanged.count(), 2);
}

void TestChartModel::deleteOldestKeepsOrder()
{
    TChartModel model;
    TChartSeries *series = model.AddSeries("Flow", 0);
    for (int i = 0; i < 10; ++i)
        series->AddPoint(i, i);
    series->DeleteOldest(3);
    QCOMPARE(series->Count(), 7);
    QCOMPARE(series->Point(0).X, 3.0);
    series->DeleteOldest(100);
    QCOMPARE(series->Count(), 0);
    series->DeleteOldest();
    QCOMPARE(series->Count(), 0);
}

QTEST_GUILESS_MAIN(TestChartModel)
#include "tst_chartmodel.moc"
