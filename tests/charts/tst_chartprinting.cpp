#include "PictureChecks.h"
#include "SampleChart.h"
#include "charts/export/ChartPrinting.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The share of pixels in a part of the page (fractions of its width and height) near a colour.
double shareNear(const QImage &page, QRectF part, const QColor &colour, int tolerance)
{
    const QRect area(int(part.left() * page.width()), int(part.top() * page.height()), int(part.width() * page.width()),
                     int(part.height() * page.height()));
    return double(PictureChecks::countNear(page.copy(area), colour, tolerance)) / (area.width() * area.height());
}

} // namespace

class TestChartPrinting : public QObject {
    Q_OBJECT
private slots:
    void printsIntoThePercentMarginsOfAPdf_data();
    void printsIntoThePercentMarginsOfAPdf();
    void previewShowsTheChart();
};

void TestChartPrinting::printsIntoThePercentMarginsOfAPdf_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

void TestChartPrinting::printsIntoThePercentMarginsOfAPdf()
{
    QFETCH(bool, landscape);
    QVERIFY2(PictureChecks::available(QStringLiteral("pdftoppm")), "poppler-utils missing (scripts/bootstrap)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    SampleChart chart;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    ChartPrinting::setMarginsInPercent(printer, ChartPrinting::ChartsPageMargins);
    ChartPrinting::printChart(chart.view, printer);

    QString error;
    const QImage page = PictureChecks::renderPdf(path, 40, error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    QCOMPARE(page.width() > page.height(), landscape);
    // Left 17 %, top 28 %, right 13 %, bottom 24 % stay paper; the black chart fills the rest.
    QCOMPARE(shareNear(page, QRectF(0, 0, 0.16, 1), Qt::white, 8), 1.0);
    QCOMPARE(shareNear(page, QRectF(0, 0, 1, 0.27), Qt::white, 8), 1.0);
    QCOMPARE(shareNear(page, QRectF(0.88, 0, 0.12, 1), Qt::white, 8), 1.0);
    QCOMPARE(shareNear(page, QRectF(0, 0.77, 1, 0.23), Qt::white, 8), 1.0);
    QVERIFY(shareNear(page, QRectF(0.18, 0.29, 0.68, 0.46), Qt::black, 30) > 0.7);
    QVERIFY(PictureChecks::countDominant(page, SampleChart::Red) > 50);
}

void TestChartPrinting::previewShowsTheChart()
{
    SampleChart chart;
    QPrintPreviewDialog *dialog = ChartPrinting::openPrintPreview(chart.view, ChartPrinting::ChartsPageMargins, nullptr);
    QPointer<QPrintPreviewDialog> alive(dialog);
    QSignalSpy painted(dialog, &QPrintPreviewDialog::paintRequested);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Preview"));
    QVERIFY(dialog->isVisible());
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    QVERIFY(preview);
    QTRY_COMPARE(preview->pageCount(), 1);
    // Turning the page paints it again.
    const int before = int(painted.count());
    preview->setLandscapeOrientation();
    QTRY_VERIFY(painted.count() > before);
    dialog->close();
    QTRY_VERIFY(!alive);
}

QTEST_MAIN(TestChartPrinting)
#include "tst_chartprinting.moc"
