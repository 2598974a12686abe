#include "charts/export/ChartPrinting.h"
#include "tests/charts/support/PictureChecks.h"
#include "tests/charts/support/SampleChart.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

namespace {

// The share of pixels in a part of the page (fractions of its width and height) near a colour.
double shareNear(const QImage &page, QRectF part, const QColor &colour, int tolerance)
{
    const QRect area(int(part.left() * page.width()), int(part.top() * page.height()), int(part.width() * page.width()),
                     int(part.height() * page.height()));
    return double(PictureChecks::countNear(page.copy(area), colour, tolerance)) / (area.width() * area.height());
}

// Prints the sample chart into a PDF file with the Charts page's margins.
void printToPdf(SampleChart &chart, const QString &path, bool landscape)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    ChartPrinting::setMarginsInPercent(printer, ChartPrinting::ChartsPageMargins);
    ChartPrinting::printChart(chart.view, printer);
}

} // namespace

class TestChartPrinting : public QObject {
    Q_OBJECT
private slots:
    void printsIntoThePercentMarginsOfAPdf_data();
    void printsIntoThePercentMarginsOfAPdf();
    void printsTextAtItsPointSizeInsideTheArea_data();
    void printsTextAtItsPointSizeInsideTheArea();
    void previewShowsTheChart();
    void previewTurnsThePageLikeTheChart_data();
    void previewTurnsThePageLikeTheChart();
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
    printToPdf(chart, path, landscape);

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

void TestChartPrinting::printsTextAtItsPointSizeInsideTheArea_data()
{
    printsIntoThePercentMarginsOfAPdf_data();
}

void TestChartPrinting::printsTextAtItsPointSizeInsideTheArea()
{
    QFETCH(bool, landscape);
    QVERIFY2(PictureChecks::available(QStringLiteral("pdftotext")), "poppler-utils missing (scripts/bootstrap)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    SampleChart chart;
    printToPdf(chart, path, landscape);

    QString error;
    const QList<PictureChecks::PdfWord> words = PictureChecks::pdfWords(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The page in points and the printable area inside the margins.
    const QSizeF page = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
    const QRectF area(page.width() * 0.17, page.height() * 0.28, page.width() * 0.70, page.height() * 0.48);
    // A line of type is a little taller than the font's size in points.
    const double tickPoints = chart.view.plot()->yAxis->tickLabelFont().pointSizeF();
    const double legendPoints = chart.view.plot()->legend->font().pixelSize() * 72.0 / 96;
    QStringList seen;
    for (const PictureChecks::PdfWord &word : words) {
        seen << word.text;
        const double size = word.text.at(0).isLetter() ? legendPoints : tickPoints;
        QVERIFY2(word.box.height() > size && word.box.height() < 1.5 * size,
                 qPrintable(QStringLiteral("%1 is %2 pt high").arg(word.text).arg(word.box.height())));
        QVERIFY2(area.contains(word.box), qPrintable(word.text + QStringLiteral(" lies outside the printable area")));
    }
    for (const QString &expected : {QStringLiteral("Flow"), QStringLiteral("Level"), QStringLiteral("80"),
                                    QStringLiteral("40"), QStringLiteral("12:05:00")})
        QVERIFY2(seen.contains(expected), qPrintable(expected + QStringLiteral(" is not printed: ") + seen.join(u' ')));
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

void TestChartPrinting::previewTurnsThePageLikeTheChart_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::newRow("wide") << QSize(900, 500) << QPageLayout::Landscape;
    QTest::newRow("tall") << QSize(500, 900) << QPageLayout::Portrait;
}

void TestChartPrinting::previewTurnsThePageLikeTheChart()
{
    QFETCH(QSize, shown);
    QFETCH(QPageLayout::Orientation, orientation);
    SampleChart chart;
    chart.view.resize(shown);
    QPrintPreviewDialog *dialog = ChartPrinting::openPrintPreview(chart.view, ChartPrinting::ChartsPageMargins, nullptr);
    QCOMPARE(dialog->printer()->pageLayout().orientation(), orientation);
    // The margins are the percentages of the page as it is turned.
    const QRectF paper = dialog->printer()->pageLayout().fullRect(QPageLayout::Millimeter);
    QCOMPARE(qRound(dialog->printer()->pageLayout().margins(QPageLayout::Millimeter).left()),
             qRound(paper.width() * 0.17));
    dialog->close();
}

QTEST_MAIN(TestChartPrinting)
#include "tst_chartprinting.moc"
