#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"
#include "charts/windows/ExportDialog.h"
#include "charts/windows/ManageChartDialog.h"
#include "tests/charts/support/TempHome.h"
#include "tests/support/RecordingSeam.h"

#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QToolButton>

class TestChartsPageTools : public QObject {
    Q_OBJECT
private slots:
    void manageChartListsThePagesSeries();
    void exportOpensForThePagesChart();
    void printPreviewOpensForThePagesChart();
};

void TestChartsPageTools::manageChartListsThePagesSeries()
{
    TempHome home;
    ChartsPage page;
    page.chartModel()->addSeries(QStringLiteral("Tank"), 0x0000FF)->addPoint(44986.5, 1);
    page.show();
    QTest::mouseClick(page.manageChartButton(), Qt::LeftButton);
    ManageChartDialog *dialog = page.manageChartDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("seriesList"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Tank"));
    // The page shows its colours from conf.ini defaults: black, white axes, green grid.
    QCOMPARE(dialog->backgroundSwatch(), QColor(Qt::black));
    QCOMPARE(dialog->gridSwatch(), QColor(0, 128, 0));
    QCOMPARE(dialog->axisSwatch(), QColor(Qt::white));
    // A second press shows the same dialog again.
    dialog->close();
    QTest::mouseClick(page.manageChartButton(), Qt::LeftButton);
    QCOMPARE(page.manageChartDialog(), dialog);
    QVERIFY(dialog->isVisible());
}

void TestChartsPageTools::exportOpensForThePagesChart()
{
    TempHome home;
    ChartsPage page;
    page.show();
    QTest::mouseClick(page.exportButton(), Qt::LeftButton);
    auto *dialog = page.findChild<ExportDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->pictureSize(), page.chart()->size());
    dialog->close();
    QTRY_VERIFY(!page.findChild<ExportDialog *>());
}

void TestChartsPageTools::printPreviewOpensForThePagesChart()
{
    TempHome home;
    ChartsPage page;
    page.show();
    QTest::mouseClick(page.printPreviewButton(), Qt::LeftButton);
    auto *dialog = page.findChild<QPrintPreviewDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Preview"));
    dialog->close();
    QTRY_VERIFY(!page.findChild<QPrintPreviewDialog *>());
}

QTEST_MAIN(TestChartsPageTools)
#include "tst_chartspagetools.moc"
