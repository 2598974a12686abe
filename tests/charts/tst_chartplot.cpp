#include "charts/plot/ChartPlot.h"

#include <QImage>
#include <QTest>

#include <cstdlib>

namespace {

// The same chart on any QCustomPlot: a curve, a legend, tick labels around it.
void setUp(QCustomPlot &plot, const QColor &background, const QColor &axisRectColour)
{
    plot.resize(420, 260);
    plot.setBackground(QBrush(background));
    plot.axisRect()->setBackground(QBrush(axisRectColour));
    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        axis->setBasePen(QPen(Qt::white));
        axis->setTickLabelColor(Qt::white);
        axis->grid()->setPen(QPen(QColor(45, 91, 96)));
    }
    QCPGraph *graph = plot.graphCount() > 0 ? plot.graph(0) : plot.addGraph();
    graph->setName(QStringLiteral("Flow"));
    graph->setPen(QPen(Qt::yellow));
    QVector<double> keys, values;
    for (int i = 0; i < 50; ++i) {
        keys.append(i);
        values.append((i * 7) % 13);
    }
    graph->setData(keys, values, true);
    plot.legend->setVisible(true);
    plot.rescaleAxes();
}

QImage drawn(QCustomPlot &plot)
{
    plot.replot();
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Equal but for rounding: smooth edges blended onto the background straight away
// may come out one level off the same edges blended later.
bool sameLook(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                return false;
        }
    return true;
}

} // namespace

class TestChartPlot : public QObject {
    Q_OBJECT
private slots:
    void looksLikeAPlainPlot_data();
    void looksLikeAPlainPlot();
    void sameWithoutItsBuffers_data();
    void sameWithoutItsBuffers();
};

void TestChartPlot::looksLikeAPlainPlot_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("changedTo");
    QTest::addColumn<QColor>("axisRectColour"); // invalid: the background's
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::black) << QColor();
    QTest::newRow("white, then navy") << QColor(Qt::white) << QColor(0, 0, 128) << QColor();
    QTest::newRow("grey, then black") << QColor(Qt::gray) << QColor(Qt::black) << QColor();
    QTest::newRow("axis rectangle of its own") << QColor(Qt::black) << QColor(Qt::white) << QColor(0, 60, 0);
    QTest::newRow("translucent axis rectangle") << QColor(Qt::white) << QColor(Qt::black) << QColor(0, 0, 255, 100);
}

// Its buffers are its own affair: the picture is the one a plain QCustomPlot
// draws, also after the background colour changed.
void TestChartPlot::looksLikeAPlainPlot()
{
    QFETCH(QColor, background);
    QFETCH(QColor, changedTo);
    QFETCH(QColor, axisRectColour);
    ChartPlot plot;
    QCustomPlot plain;
    for (const QColor &colour : {background, changedTo}) {
        const QColor axisRect = axisRectColour.isValid() ? axisRectColour : colour;
        setUp(plot, colour, axisRect);
        setUp(plain, colour, axisRect);
        QVERIFY(sameLook(drawn(plot), drawn(plain)));
        // What the plot draws is its own affair; its settings stay as they were given.
        QCOMPARE(plot.axisRect()->backgroundBrush(), QBrush(axisRect));
    }
}

void TestChartPlot::sameWithoutItsBuffers_data()
{
    looksLikeAPlainPlot_data();
}

// Drawn straight onto the widget or through the paint buffers (as while a zoom
// rectangle is dragged, which has a buffer of its own): not one pixel apart.
void TestChartPlot::sameWithoutItsBuffers()
{
    QFETCH(QColor, background);
    QFETCH(QColor, changedTo);
    QFETCH(QColor, axisRectColour);
    ChartPlot direct;
    ChartPlot buffered;
    buffered.addLayer(QStringLiteral("buffered"));
    buffered.layer(QStringLiteral("buffered"))->setMode(QCPLayer::lmBuffered);
    for (const QColor &colour : {background, changedTo}) {
        const QColor axisRect = axisRectColour.isValid() ? axisRectColour : colour;
        setUp(direct, colour, axisRect);
        setUp(buffered, colour, axisRect);
        QCOMPARE(drawn(direct), drawn(buffered));
    }
}

QTEST_MAIN(TestChartPlot)
#include "tst_chartplot.moc"
