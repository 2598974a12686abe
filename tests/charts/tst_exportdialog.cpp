#include "charts/files/ChartXmlFile.h"
#include "charts/files/WholeFile.h"
#include "charts/windows/ExportDialog.h"
#include "charts/windows/GraphWindow.h"
#include "tests/charts/support/SampleChart.h"
#include "tests/support/RecordingSeam.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <qcustomplot.h>

namespace {

// Answers every question with Yes and keeps the messages.
class YesSeam : public RecordingSeam {
public:
    bool ask(const QString &, const QString &text) override
    {
        questions << text;
        return true;
    }
    QStringList questions;
};

void chooseFormat(ExportDialog &dialog, const QString &name)
{
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("formatList"));
    const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    list->setCurrentItem(items.first());
}

void clickExport(ExportDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("exportButton")), Qt::LeftButton);
}

} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private slots:
    void listsEveryFormatOnceInOrder();
    void pictureSizeStartsAsDisplayed();
    void fileNameFollowsTheFormat();
    void exportWritesTheFileAndCloses();
    void existingFileIsReplacedOnlyOnYes();
    void failureIsReportedAndKeepsTheDialog();
    void graphWindowExportsItsOwnChart();
};

void TestExportDialog::listsEveryFormatOnceInOrder()
{
    SampleChart chart;
    ExportDialog dialog(&chart.view, QStringLiteral("Chart"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("formatList"));
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    QCOMPARE(names, QStringList({"JPEG", "PNG", "GIF", "PCX", "VML", "PDF", "EPS", "SVG", "Text", "CSV", "XML",
                                 "Chart file"}));
}

void TestExportDialog::pictureSizeStartsAsDisplayed()
{
    SampleChart chart;
    chart.view.resize(640, 410);
    chart.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.view));
    ExportDialog dialog(&chart.view, QStringLiteral("Chart"));
    QCOMPARE(dialog.pictureSize(), chart.view.plot()->size());
    QCOMPARE(dialog.pictureSize(), QSize(640, 410));
}

void TestExportDialog::fileNameFollowsTheFormat()
{
    SampleChart chart;
    ExportDialog dialog(&chart.view, QStringLiteral("Flow"));
    QTemporaryDir dir;
    dialog.setFilePath(dir.filePath(QStringLiteral("Flow")));
    chooseFormat(dialog, QStringLiteral("PDF"));
    QCOMPARE(QFileInfo(dialog.filePath()).fileName(), QStringLiteral("Flow.pdf"));
    chooseFormat(dialog, QStringLiteral("Chart file"));
    QCOMPARE(QFileInfo(dialog.filePath()).fileName(), QStringLiteral("Flow.tee"));
    QVERIFY(!dialog.findChild<QSpinBox *>(QStringLiteral("widthSpin"))->isEnabled());
    chooseFormat(dialog, QStringLiteral("JPEG"));
    QCOMPARE(QFileInfo(dialog.filePath()).fileName(), QStringLiteral("Flow.jpg"));
    QVERIFY(dialog.findChild<QSpinBox *>(QStringLiteral("widthSpin"))->isEnabled());
    // A name of the operator's own, with a dot in it, keeps its ending.
    dialog.setFilePath(dir.filePath(QStringLiteral("Flow.2023")));
    chooseFormat(dialog, QStringLiteral("PNG"));
    QCOMPARE(QFileInfo(dialog.filePath()).fileName(), QStringLiteral("Flow.2023.png"));
}

void TestExportDialog::exportWritesTheFileAndCloses()
{
    RecordingSeam seam;
    SampleChart chart;
    ExportDialog dialog(&chart.view, QStringLiteral("Flow"));
    QTemporaryDir dir;
    dialog.setFilePath(dir.filePath(QStringLiteral("Flow")));
    chooseFormat(dialog, QStringLiteral("PNG"));
    dialog.setPictureSize(QSize(300, 200));
    dialog.show();
    clickExport(dialog);
    QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join('\n')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QImageReader reader(dir.filePath(QStringLiteral("Flow.png")));
    QCOMPARE(reader.size(), QSize(300, 200));
}

void TestExportDialog::existingFileIsReplacedOnlyOnYes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Flow.xml"));
    QString error;
    QVERIFY(WholeFile::write(path, "old", error));
    SampleChart chart;
    {
        RecordingSeam no;
        ExportDialog dialog(&chart.view, QStringLiteral("Flow"));
        chooseFormat(dialog, QStringLiteral("XML"));
        dialog.setFilePath(path);
        dialog.show();
        clickExport(dialog);
        QVERIFY(dialog.isVisible());
        QByteArray kept;
        QVERIFY(WholeFile::read(path, kept, error));
        QCOMPARE(kept, QByteArray("old"));
    }
    YesSeam yes;
    ExportDialog dialog(&chart.view, QStringLiteral("Flow"));
    chooseFormat(dialog, QStringLiteral("XML"));
    dialog.setFilePath(path);
    dialog.show();
    clickExport(dialog);
    QCOMPARE(yes.questions.size(), 1);
    QVERIFY(yes.questions.first().contains(QStringLiteral("Replace")));
    ChartModel read;
    QVERIFY2(ChartXmlFile::read(path, read, error), qPrintable(error));
    QCOMPARE(read.seriesCount(), 2);
}

void TestExportDialog::failureIsReportedAndKeepsTheDialog()
{
    RecordingSeam seam;
    SampleChart chart;
    ExportDialog dialog(&chart.view, QStringLiteral("Flow"));
    QTemporaryDir dir;
    dialog.setFilePath(dir.filePath(QStringLiteral("missing/folder/Flow.png")));
    chooseFormat(dialog, QStringLiteral("PNG"));
    dialog.show();
    clickExport(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(seam.messages.size(), 1);
    QVERIFY2(seam.messages.first().startsWith(QStringLiteral("Error: ")), qPrintable(seam.messages.first()));
}

void TestExportDialog::graphWindowExportsItsOwnChart()
{
    RecordingSeam seam;
    GraphWindow flowWindow;
    GraphWindow levelWindow;
    flowWindow.setChannelName(QStringLiteral("Flow"));
    levelWindow.setChannelName(QStringLiteral("Level"));
    flowWindow.feedChartPoint(QStringLiteral("Flow"), Sample{SampleChart::Start, 1.5, "1.5"}, 0x0000FF);
    levelWindow.feedChartPoint(QStringLiteral("Level"), Sample{SampleChart::Start, 7, "7"}, 0x00FF00);
    flowWindow.show();
    levelWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flowWindow));

    auto *button = flowWindow.findChild<QToolButton *>(QStringLiteral("exportButton"));
    QVERIFY(button->isVisible());
    QCOMPARE(button->toolTip(), QStringLiteral("Export"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto *dialog = flowWindow.findChild<ExportDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!levelWindow.findChild<ExportDialog *>());
    QCOMPARE(QFileInfo(dialog->filePath()).completeBaseName(), QStringLiteral("Flow"));

    QTemporaryDir dir;
    chooseFormat(*dialog, QStringLiteral("XML"));
    dialog->setFilePath(dir.filePath(QStringLiteral("Flow.xml")));
    clickExport(*dialog);
    ChartModel read;
    QString error;
    QVERIFY2(ChartXmlFile::read(dir.filePath(QStringLiteral("Flow.xml")), read, error), qPrintable(error));
    QCOMPARE(read.seriesCount(), 1);
    QCOMPARE(read.series(0)->title(), QStringLiteral("Flow"));
    QCOMPARE(read.series(0)->point(0).y, 1.5);
    // The dialog closed and deletes itself.
    QTRY_VERIFY(!flowWindow.findChild<ExportDialog *>());
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
