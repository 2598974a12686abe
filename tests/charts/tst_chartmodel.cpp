#include "charts/model/ChartModel.h"

#include <QSignalSpy>
#include <QTest>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

class TestChartModel : public QObject {
    Q_OBJECT
private slots:
    void findSeriesByTitle_data();
    void findSeriesByTitle();
    void capDropsOldestPoint();
    void feedPointReachesEveryCurveOfThatTitle();
    void feedPointCreatesMissingCurve();
    void feedPointFollowsRenamedAndRemovedCurves();
    void changesInsideAnUpdateAreAnnouncedOnce();
    void deleteOldestKeepsOrder();
    void breakSeriesEndsTheStretch_data();
    void breakSeriesEndsTheStretch();
    void labelsReadAsGiven_data();
    void labelsReadAsGiven();
    void sampleLabelsAreTitleAndText_data();
    void sampleLabelsAreTitleAndText();
    void formattedLabelsUseTheDecimalPoint();
    void gapsAndValuesThatAreNoNumber();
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
    QCOMPARE(series->label(series->count() - 1), QString("Flow -1"));
}

void TestChartModel::feedPointReachesEveryCurveOfThatTitle()
{
    ChartModel model;
    ChartSeries *first = model.addSeries("Flow", 1);
    ChartSeries *other = model.addSeries("Level", 2);
    ChartSeries *second = model.addSeries("Flow", 3);

    model.feedPoint("Flow", Sample{45000.5, 23.5, "23.5"}, 9);

    QCOMPARE(model.seriesCount(), 3);
    QCOMPARE(first->count(), 1);
    QCOMPARE(second->count(), 1);
    QCOMPARE(other->count(), 0);
    QCOMPARE(second->last().x, 45000.5);
    QCOMPARE(second->last().y, 23.5);
    QCOMPARE(first->label(0), QString("Flow 23.5"));
    QCOMPARE(second->label(0), QString("Flow 23.5"));
    QCOMPARE(first->colour(), 1u);
}

void TestChartModel::feedPointCreatesMissingCurve()
{
    ChartModel model;
    model.addSeries("Flow", 1);
    QSignalSpy listChanged(&model, &ChartModel::seriesListChanged);

    model.feedPoint("Level", Sample{45000.5, 7, "7"}, 0x00FF00);
    model.feedPoint("Level", Sample{45000.6, 8, "8"}, 0x00FF00);

    QCOMPARE(listChanged.count(), 1);
    ChartSeries *created = model.findSeriesByTitle("Level");
    QVERIFY(created);
    QCOMPARE(model.indexOf(created), 1);
    QCOMPARE(created->colour(), 0x00FF00u);
    QCOMPARE(created->count(), 2);
}

// Which curves a title names follows every change of the list and of the titles.
void TestChartModel::feedPointFollowsRenamedAndRemovedCurves()
{
    ChartModel model;
    ChartSeries *flow = model.addSeries("Flow", 1);
    ChartSeries *level = model.addSeries("Level", 2);
    model.feedPoint("Flow", Sample{1, 1, "1"}, 9);

    flow->setTitle("Tank");
    model.feedPoint("Tank", Sample{2, 2, "2"}, 9);
    QCOMPARE(flow->count(), 2);
    QCOMPARE(flow->label(1), QString("Tank 2"));
    QCOMPARE(flow->label(0), QString("Flow 1")); // a label keeps the title it was made with

    model.feedPoint("Flow", Sample{3, 3, "3"}, 5); // no curve has the title any more
    QCOMPARE(model.seriesCount(), 3);
    ChartSeries *newFlow = model.findSeriesByTitle("Flow");
    QCOMPARE(model.indexOf(newFlow), 2);
    QCOMPARE(newFlow->colour(), 5u);

    level->setTitle("Flow"); // now two curves titled "Flow", the earlier one first
    QCOMPARE(model.findSeriesByTitle("Flow"), level);
    model.feedPoint("Flow", Sample{4, 4, "4"}, 5);
    QCOMPARE(level->count(), 1);
    QCOMPARE(newFlow->count(), 2);

    model.removeSeries(level);
    QCOMPARE(model.findSeriesByTitle("Flow"), newFlow);
    model.clear();
    QVERIFY(!model.findSeriesByTitle("Tank"));
    model.feedPoint("Tank", Sample{5, 5, "5"}, 7);
    QCOMPARE(model.seriesCount(), 1);
    QCOMPARE(model.series(0)->count(), 1);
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
        model.feedPoint("Flow", Sample{double(i), double(i), QString::number(i)}, 0xFF);
        model.feedPoint("Other", Sample{double(i), double(i), QString::number(i)}, 0xFF00);
    }
    for (int i = 0; i < breaks; ++i)
        model.breakSeries("Flow");
    model.feedPoint("Flow", Sample{10, 9, "9"}, 0xFF);

    QStringList curve;
    for (int i = 0; i < flow->count(); ++i)
        curve << (flow->point(i).isNull ? QString("-") : QString::number(flow->point(i).y));
    QCOMPARE(curve.join(' '), expected);
    if (pointsBefore > 0 && breaks > 0)
        QCOMPARE(flow->label(pointsBefore), QString());
    if (pointsBefore > 0) // the break lies at the last point's time, so the X values keep their order
        QCOMPARE(flow->point(pointsBefore).x, double(pointsBefore));
    QCOMPARE(other->count(), pointsBefore); // other titles keep their line
}

void TestChartModel::labelsReadAsGiven_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("fixed decimals") << QList<double>{1.5, -2.25, 0, 10}
                                    << QStringList{"Flow 1.50", "Flow -2.25", "Flow 0.00", "Flow 10.00"};
    QTest::newRow("decimal comma") << QList<double>{23.5, 24} << QStringList{"Flow 23,5", "Flow 24,0"};
    QTest::newRow("whole numbers") << QList<double>{12, -40000} << QStringList{"Flow 12", "Flow -40000"};
    QTest::newRow("no labels") << QList<double>{1, 2} << QStringList{"", ""};
    QTest::newRow("decimals change") << QList<double>{1.5, 1.5, 2} << QStringList{"Flow 1.5", "Flow 1.500", "Flow 2"};
    QTest::newRow("text that is not the value") << QList<double>{3, 3, 4} << QStringList{"Flow 7", "Flow", "Flow 4"};
    QTest::newRow("title with blanks") << QList<double>{5.25, 6} << QStringList{"Tank 2 level 5.25", "Tank 2 level 6.00"};
    QTest::newRow("labels between none") << QList<double>{1, 2, 3} << QStringList{"Flow 1", "", "Flow 3"};
    QTest::newRow("more digits than a double holds")
        << QList<double>{12345678901234567890.0, 0.1} << QStringList{"Flow 12345678901234567890", "Flow 0.10000000000000000001"};
    QTest::newRow("two numbers") << QList<double>{1.5} << QStringList{"Flow 1.5.5"};
}

void TestChartModel::labelsReadAsGiven()
{
    QFETCH(QList<double>, values);
    QFETCH(QStringList, labels);

    ChartModel model;
    ChartSeries *series = model.addSeries("Flow", 0xFF);
    for (int i = 0; i < values.size(); ++i)
        series->addPoint(i, values[i], labels[i]);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(series->label(i), labels[i]);

    // The oldest point goes, a point like the newest comes: every label stays with its point.
    series->deleteOldest();
    series->addPoint(values.size(), values.last(), labels.last());
    labels.removeFirst();
    labels.append(labels.last());
    for (int i = 0; i < series->count(); ++i)
        QCOMPARE(series->label(i), labels[i]);
}

void TestChartModel::sampleLabelsAreTitleAndText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("texts");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("fixed decimals") << "Flow" << QList<double>{1.5, -2.25, 0, 10}
                                    << QStringList{"1.50", "-2.25", "0.00", "10.00"};
    QTest::newRow("decimal comma") << "Flow" << QList<double>{23.5, 24} << QStringList{"23,5", "24,0"};
    QTest::newRow("whole numbers") << "Flow" << QList<double>{12, -40000} << QStringList{"12", "-40000"};
    QTest::newRow("decimals change") << "Flow" << QList<double>{1.5, 1.5, 2} << QStringList{"1.5", "1.500", "2"};
    QTest::newRow("text that is not the value") << "Flow" << QList<double>{3, 3, 4} << QStringList{"7", "", "4"};
    QTest::newRow("floats that are no number") << "Flow" << QList<double>{nan, inf, -inf, 1}
                                               << QStringList{"NAN", "INF", "-INF", "1.0"};
    QTest::newRow("title with blanks") << "Tank 2 level" << QList<double>{5.25, 6} << QStringList{"5.25", "6.00"};
    QTest::newRow("empty title") << "" << QList<double>{5.25, 6} << QStringList{"5.25", "6.00"};
    QTest::newRow("more digits than a double holds")
        << "Flow" << QList<double>{12345678901234567890.0, 0.1}
        << QStringList{"12345678901234567890", "0.10000000000000000001"};
    QTest::newRow("two numbers") << "Flow" << QList<double>{1.5} << QStringList{"1.5.5"};
    QTest::newRow("the largest float") << "Flow" << QList<double>{3.4028234663852886e38}
                                       << QStringList{"340282346638528859811704183484516925440.000000"};
}

// A live point's label is the curve's title, a blank and the sample's text, whatever the text.
void TestChartModel::sampleLabelsAreTitleAndText()
{
    QFETCH(QString, title);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, texts);

    ChartModel model;
    ChartSeries *series = model.addSeries(title, 0xFF);
    for (int i = 0; i < values.size(); ++i)
        series->addSample(Sample{double(i), values[i], texts[i]});
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(series->label(i), title + ' ' + texts[i]);

    // The oldest point goes, a point like the newest comes: every label stays with its point.
    series->deleteOldest();
    series->addSample(Sample{double(values.size()), values.last(), texts.last()});
    texts.removeFirst();
    texts.append(texts.last());
    for (int i = 0; i < series->count(); ++i)
        QCOMPARE(series->label(i), title + ' ' + texts[i]);
}

void TestChartModel::formattedLabelsUseTheDecimalPoint()
{
    ChartModel model;
    ChartSeries *series = model.addSeries("Flow", 0xFF);
    const LabelFormat format{"Flow ", 2, ","};
    series->addPoint(1, 1.5, format);
    series->addPoint(2, -0.125, format);
    series->addPoint(3, 7, "Flow 7");
    series->addPoint(4, 8, format);
    QCOMPARE(series->label(0), QString("Flow 1,50"));
    QCOMPARE(series->label(1), QString::number(-0.125, 'f', 2).replace('.', ',').prepend("Flow "));
    QCOMPARE(series->label(2), QString("Flow 7"));
    QCOMPARE(series->label(3), QString("Flow 8,00"));
}

void TestChartModel::gapsAndValuesThatAreNoNumber()
{
    ChartModel model;
    ChartSeries *series = model.addSeries("Flow", 0xFF);
    series->addPoint(1, 5, QString(), true);
    // The value the plot draws a gap with, handed in as a point's Y, is no gap.
    const double drawnGap = series->drawingPoints()->constBegin()->value;
    QVERIFY(std::isnan(drawnGap));
    series->addPoint(2, drawnGap);
    series->addPoint(3, std::numeric_limits<double>::quiet_NaN());
    series->addPoint(4, -std::numeric_limits<double>::infinity());
    series->addPoint(5, -0.0);

    QVERIFY(series->point(0).isNull);
    QCOMPARE(series->point(0).y, 0.0);
    for (int i = 1; i < 3; ++i) {
        QVERIFY(!series->point(i).isNull);
        QVERIFY(std::isnan(series->point(i).y));
    }
    QVERIFY(!series->point(3).isNull);
    QCOMPARE(series->point(3).y, -std::numeric_limits<double>::infinity());
    QVERIFY(std::signbit(series->point(4).y));
}

QTEST_GUILESS_MAIN(TestChartModel)
#include "tst_chartmodel.moc"
