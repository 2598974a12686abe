#include "charts/files/WholeFile.h"
#include "charts/grid/ValueGridModel.h"
#include "charts/windows/ManageChartDialog.h"
#include "config/KestrovaPaths.h"
#include "tests/charts/support/SampleChart.h"
#include "tests/charts/support/TempHome.h"
#include "tests/support/RecordingSeam.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <qcustomplot.h>

#include <deque>

namespace {

// The colour dialog answered by the test: each pick takes the next answer (nothing: cancelled).
class AnsweredManageChartDialog : public ManageChartDialog {
public:
    using ManageChartDialog::ManageChartDialog;
    std::deque<std::optional<QColor>> answers;

protected:
    std::optional<QColor> chooseColour(const QColor &) override
    {
        if (answers.empty())
            return std::nullopt;
        std::optional<QColor> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

void writeConf(const QByteArray &text)
{
    QString error;
    QVERIFY(WholeFile::write(KestrovaPaths::confFile(), text, error));
}

QByteArray readConf()
{
    QByteArray text;
    QString error;
    WholeFile::read(KestrovaPaths::confFile(), text, error);
    return text;
}

void click(QWidget &dialog, const char *name)
{
    auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestManageChart : public QObject {
    Q_OBJECT
private slots:
    void looksAsTheFormSays();
    void swatchesTakeTheChartsColours();
    void cancelledPickStoresTheThreeColoursInOrder();
    void pickedColourGoesToChartAndConf();
    void labelsFollowTheBackground_data();
    void labelsFollowTheBackground();
    void missingConfIniIsReported();
    void removeTakesTheSeriesOutOfChartLegendAndGrid();
};

void TestManageChart::looksAsTheFormSays()
{
    SampleChart chart;
    ManageChartDialog dialog(&chart.view);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Chart"));
    QCOMPARE(dialog.size(), QSize(408, 275));
    for (const char *name : {"backgroundColourButton", "gridColourButton", "axisColourButton", "removeButton"})
        QVERIFY2(dialog.findChild<QPushButton *>(QString::fromLatin1(name)), name);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("backgroundColourButton"))->text(),
             QStringLiteral("Background Color"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("gridColourButton"))->text(), QStringLiteral("Grid Color"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("axisColourButton"))->text(), QStringLiteral("Axis Color"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("seriesList"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Flow"));
    QCOMPARE(list->item(0)->sizeHint().height(), 24);
}

void TestManageChart::swatchesTakeTheChartsColours()
{
    SampleChart chart;
    chart.view.setBackgroundColour(QColor(10, 20, 30));
    chart.view.setGridColour(QColor(0, 128, 0));
    chart.view.setAxisColour(QColor(200, 100, 0));
    ManageChartDialog dialog(&chart.view);
    dialog.show();
    QCOMPARE(dialog.backgroundSwatch(), QColor(10, 20, 30));
    QCOMPARE(dialog.gridSwatch(), QColor(0, 128, 0));
    QCOMPARE(dialog.axisSwatch(), QColor(200, 100, 0));
}

void TestManageChart::cancelledPickStoresTheThreeColoursInOrder()
{
    TempHome home;
    writeConf("DEVICES=COM3;\r\nGridColor=clRed\r\nZoom=1\r\n");
    SampleChart chart;
    chart.view.setBackgroundColour(Qt::black);
    chart.view.setGridColour(QColor(0, 128, 0));
    chart.view.setAxisColour(Qt::white);
    AnsweredManageChartDialog dialog(&chart.view);
    dialog.show();
    click(dialog, "backgroundColourButton");
    // The existing key is replaced in place, the missing ones are appended in order.
    QCOMPARE(readConf(), QByteArray("DEVICES=COM3;\r\nGridColor=clGreen\r\nZoom=1\r\nBackgroundColor=clBlack\r\n"
                                    "AxisColor=clWhite\r\n"));
}

void TestManageChart::pickedColourGoesToChartAndConf()
{
    TempHome home;
    writeConf("");
    SampleChart chart;
    AnsweredManageChartDialog dialog(&chart.view);
    dialog.show();
    dialog.answers = {QColor(255, 0, 255)};
    click(dialog, "gridColourButton");
    QCOMPARE(dialog.gridSwatch(), QColor(255, 0, 255));
    QCOMPARE(chart.view.plot()->xAxis->grid()->pen().color(), QColor(255, 0, 255));
    QCOMPARE(chart.view.plot()->yAxis->grid()->pen().color(), QColor(255, 0, 255));
    QVERIFY2(readConf().contains("GridColor=clFuchsia\r\n"), readConf().constData());
    dialog.answers = {QColor(0, 0, 128)};
    click(dialog, "axisColourButton");
    QCOMPARE(chart.view.plot()->xAxis->basePen().color(), QColor(0, 0, 128));
    QCOMPARE(chart.view.plot()->yAxis->basePen().color(), QColor(0, 0, 128));
    QVERIFY2(readConf().contains("AxisColor=clNavy\r\n"), readConf().constData());
}

void TestManageChart::labelsFollowTheBackground_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(Qt::black);
    QTest::newRow("almost white") << QColor(255, 255, 254) << QColor(Qt::white);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::white);
}

void TestManageChart::labelsFollowTheBackground()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    TempHome home;
    writeConf("");
    SampleChart chart;
    AnsweredManageChartDialog dialog(&chart.view);
    dialog.show();
    dialog.answers = {background};
    click(dialog, "backgroundColourButton");
    const QCustomPlot &plot = *chart.view.plot();
    QCOMPARE(plot.axisRect()->backgroundBrush().color(), background);
    QCOMPARE(plot.xAxis->tickLabelColor(), text);
    QCOMPARE(plot.yAxis->tickLabelColor(), text);
    QCOMPARE(plot.selectionRect()->pen().color(), text);
}

void TestManageChart::missingConfIniIsReported()
{
    TempHome home;
    RecordingSeam seam;
    SampleChart chart;
    AnsweredManageChartDialog dialog(&chart.view);
    dialog.show();
    dialog.answers = {QColor(Qt::white)};
    click(dialog, "backgroundColourButton");
    // The chart has the colour; nothing is stored.
    QCOMPARE(chart.view.plot()->axisRect()->backgroundBrush().color(), QColor(Qt::white));
    QCOMPARE(seam.messages.size(), 1);
    QVERIFY2(seam.messages.first().startsWith(QStringLiteral("Error: Cannot open file")), qPrintable(seam.messages.first()));
    QVERIFY(!QFileInfo::exists(KestrovaPaths::confFile()));
}

void TestManageChart::removeTakesTheSeriesOutOfChartLegendAndGrid()
{
    SampleChart chart;
    ValueGridModel grid(&chart.model);
    QObject::connect(&chart.view, &ChartView::afterDraw, &grid, &ValueGridModel::recalculate);
    chart.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.view));
    chart.view.replotNow();
    QCOMPARE(chart.view.plot()->legend->itemCount(), 2);
    QCOMPARE(grid.columnCount(), 4); // X and value of each series

    ManageChartDialog dialog(&chart.view);
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("seriesList"));
    list->setCurrentRow(0);
    click(dialog, "removeButton");
    QCOMPARE(chart.model.seriesCount(), 1);
    QCOMPARE(chart.model.series(0)->title(), QStringLiteral("Level"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Level"));
    QTRY_COMPARE(chart.view.plot()->legend->itemCount(), 1);
    QCOMPARE(chart.view.legendText(0), QStringLiteral("Level"));
    QTRY_COMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.data(grid.index(0, 1)).toString(), QLocale().toString(0.0));
}

QTEST_MAIN(TestManageChart)
#include "tst_managechart.moc"
