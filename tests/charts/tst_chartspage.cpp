#include "charts/files/ChartFile.h"
#include "charts/files/ChartXmlFile.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartCommandBar.h"
#include "charts/windows/ChartsPage.h"
#include "config/KestrovaPaths.h"
#include "tests/charts/support/TempHome.h"
#include "tests/support/RecordingSeam.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <qcustomplot.h>

#include <memory>

namespace {

constexpr double Day = 44211; // 15 Jan 2021
constexpr double Second = 1.0 / 86400.0;

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

// A data log file as a channel writes it: three header lines, then records.
QByteArray dataLog(const QString &title, const QString &caption, const QString &decimals, double firstTime,
                   int records, double firstValue = 1)
{
    QByteArray text = (title + QStringLiteral("\r\n") + caption + QStringLiteral("\r\n") + decimals +
                       QStringLiteral("\r\n"))
                          .toLocal8Bit();
    for (int i = 0; i < records; ++i)
        text += QStringLiteral("%1;%2;%3\r\n")
                    .arg(i + 1)
                    .arg(firstTime + i * Second, 16, 'f', 10, QLatin1Char('0'))
                    .arg(firstValue + i)
                    .toLatin1();
    return text;
}

// Answers the file dialogs that open, in turn: a path chooses that file, an
// empty text cancels.
class FileDialogAnswers : public QObject {
public:
    explicit FileDialogAnswers(QStringList answers) : answers(std::move(answers))
    {
        connect(&poll, &QTimer::timeout, this, &FileDialogAnswers::answer);
        poll.start(20);
    }
    int shown = 0;
    // What each dialog showed as it opened: its folder, its file type, its file types.
    QStringList folders;
    QStringList selectedFilters;
    QStringList nameFilters;

private:
    void answer()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || answers.isEmpty())
            return;
        ++shown;
        folders << dialog->directory().absolutePath();
        selectedFilters << dialog->selectedNameFilter();
        nameFilters = dialog->nameFilters();
        const QString path = answers.takeFirst();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // As an operator does: the filter of the file's kind, its folder, its name typed in.
        const QFileInfo file(path);
        for (const QString &filter : dialog->nameFilters())
            if (filter.contains(QStringLiteral("*.") + file.suffix()))
                dialog->selectNameFilter(filter);
        dialog->setDirectory(file.absolutePath());
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file.fileName());
        static_cast<QDialog *>(dialog)->accept(); // accept() checks the chosen file, as the Open button does
    }

    QStringList answers;
    QTimer poll;
};

class AnsweringSeam : public RecordingSeam {
public:
    Answer answer = Answer::Cancel;
    QStringList questions;
    Answer askCancellable(const QString &caption, const QString &text, bool) override
    {
        questions << caption + QStringLiteral(": ") + text;
        return answer;
    }
};

bool near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

// The values of a curve, without its gaps (files of a run a day apart are broken apart).
QList<double> valuesOf(const ChartSeries &series)
{
    QList<double> values;
    for (int i = 0; i < series.count(); ++i)
        if (!series.point(i).isNull)
            values << series.point(i).y;
    return values;
}

// Records `first` to `first + count - 1` of one long log taken a second apart,
// silent for half a minute before records 300 and 425, as a channel writes them.
QByteArray recordsOfOneLog(int first, int count)
{
    QByteArray text;
    for (int record = first; record < first + count; ++record) {
        const int second = record + (record >= 300 ? 30 : 0) + (record >= 425 ? 30 : 0);
        text += QStringLiteral("%1;%2;%3\r\n")
                    .arg(record + 1)
                    .arg(Day + second * Second, 16, 'f', 10, QLatin1Char('0'))
                    .arg((record * 37) % 101 / 4.0)
                    .toLatin1();
    }
    return text;
}

} // namespace

class TestChartsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dataLogOpensAsOneTitledCurve();
    void decimalsLineSetsTheValueAxis_data();
    void decimalsLineSetsTheValueAxis();
    void captionIsTakenOnlyByAnEmptyCaptionedChart();
    void openingTheSameFileTwiceMerges();
    void twoChannelsGiveTwoCurves();
    void tabSeparatedLogAddsUntitledCurvesWithMarkers();
    void failingLogAttachesNothing();
    void fileWithoutALogLineIsTold();
    void dataLogBreaksWhereItWentSilent();
    void valueAxisShowsWholeNumbersInDigitGroups();
    void damagedLinesAreToldWithTheFirstOne_data();
    void damagedLinesAreToldWithTheFirstOne();
    void folderWalkReadsTheWholeRunIntoOneCurve();
    void folderWalkGivesTheCurveOfOneFile();
    void folderWalkLeavesOutFilesThatAreNoLogs();
    void folderWalkTellsTheDamagedLinesOfTheRunInOneLine();
    void folderWalkNamesAFewOfManyFilesLeftOut();
    void folderWalkRefusesAnUnnumberedFile();
    void optionDecidesBetweenFileAndRun();
    void cancelKeepsWhatWasLoaded();
    void progressNamesTheFileBeingRead();
    void tableReplacesTheCurves();
    void tableWithoutDataAsksForAnotherFile();
    void importRemembersItsFolderAndFileType();
    void damagedTableNamesTheLineAndKeepsTheChart();
    void cancelledTableKeepsTheChart();
    void teeIsLookedForFirst();
    void xmlChartAddsItsCurves();
    void importButtonOpensTheChosenFile();
    void saveThenLoadZoom();
    void loadZoomWithoutKeysGivesZeroWindow();
    void zoomButtons();
    void coloursFromConfIni_data();
    void coloursFromConfIni();
    void invalidColourIsReportedAndChangesNothing();
    void showLegendSwitchesTheLegend();
    void gridFollowsTheCurves();
    void toolBarButtonsAreNamedByTheirHints();
    void toolBarFitsANarrowWindow();
    void commandBarPansCopiesAndSaves();

private:
    static QString logPath(const QString &relative) { return KestrovaPaths::logFolder() + relative; }
    static QString baseFile(const QString &name) { return KestrovaPaths::baseFolder() + name; }

    QTemporaryDir settingsDir;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<AnsweringSeam> seam;
    std::unique_ptr<ChartsPage> page;
};

void TestChartsPage::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The program's settings go to a folder of the test's own.
    QVERIFY(settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
}

void TestChartsPage::init()
{
    QSettings(QStringLiteral("Orvi"), QStringLiteral("Kestrova")).clear();
    home = std::make_unique<TempHome>();
    seam = std::make_unique<AnsweringSeam>();
    page = std::make_unique<ChartsPage>();
    page->resize(900, 600);
}

void TestChartsPage::cleanup()
{
    page.reset();
    seam.reset();
    home.reset();
}

void TestChartsPage::dataLogOpensAsOneTitledCurve()
{
    const QString path = writeFile(logPath("Flow_1/Flow_1.txt"), dataLog("Flow", "m3/h", "1", Day, 5, 10));
    page->openSingleLog(path);
    QCOMPARE(seam->messages, QStringList());
    ChartModel *model = page->chartModel();
    QCOMPARE(model->seriesCount(), 1);
    const ChartSeries *series = model->series(0);
    QCOMPARE(series->title(), QStringLiteral("Flow"));
    QCOMPARE(series->count(), 5);
    QVERIFY(series->xIsDateTime());
    QVERIFY(!series->pointMarkers());
    QVERIFY(near(series->point(4).x, Day + 4 * Second));
    QCOMPARE(series->point(4).y, 14.0);
    QVERIFY(series->label(4).isEmpty());
    QCOMPARE(page->chart()->leftAxisTitle(), QStringLiteral("m3/h"));
    QCOMPARE(page->chart()->bottomAxisDateTimeFormat(), ChartView::DateTimeFormat);
}

void TestChartsPage::decimalsLineSetsTheValueAxis_data()
{
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("increment");
    QTest::newRow("0") << "0" << 0 << 1.0;
    QTest::newRow("1") << "1" << 1 << 0.1;
    QTest::newRow("2") << "2" << 2 << 0.01;
    QTest::newRow("3") << "3" << 3 << 0.001;
    QTest::newRow("4") << "4" << 4 << 0.0001;
    QTest::newRow("5") << "5" << 0 << 1.0;
    QTest::newRow("-1") << "-1" << 0 << 1.0;
}

void TestChartsPage::decimalsLineSetsTheValueAxis()
{
    QFETCH(QString, decimals);
    QFETCH(int, precision);
    QFETCH(double, increment);
    page->chart()->setLeftAxisDecimals(6);
    page->openSingleLog(writeFile(logPath("Flow_1/Flow_1.txt"), dataLog("Flow", "\u00b0C", decimals, Day, 2)));
    QCOMPARE(seam->messages, QStringList());
    QCustomPlot *plot = page->chart()->plot();
    QCOMPARE(plot->yAxis->numberPrecision(), precision);
    auto ticker = plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
    QVERIFY(ticker);
    QCOMPARE(ticker->tickStep(), increment);
}

void TestChartsPage::captionIsTakenOnlyByAnEmptyCaptionedChart()
{
    page->openSingleLog(writeFile(logPath("T_1/T_1.txt"), dataLog("Temperature", "\u00b0C", "2", Day, 2)));
    page->openSingleLog(writeFile(logPath("P_1/P_1.txt"), dataLog("Pressure", "bar", "0", Day, 2)));
    QCOMPARE(page->chartModel()->seriesCount(), 2);
    QCOMPARE(page->chart()->leftAxisTitle(), QStringLiteral("\u00b0C"));
    QCOMPARE(page->chart()->plot()->yAxis->numberPrecision(), 2);
}

void TestChartsPage::openingTheSameFileTwiceMerges()
{
    const QString path = writeFile(logPath("Flow_1/Flow_1.txt"), dataLog("Flow", "", "0", Day, 3));
    page->openSingleLog(path);
    page->openSingleLog(path);
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(page->chartModel()->series(0)->count(), 6);
}

void TestChartsPage::twoChannelsGiveTwoCurves()
{
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    page->openSingleLog(writeFile(logPath("B_1/B_1.txt"), dataLog("B", "", "0", Day, 4)));
    QCOMPARE(page->chartModel()->seriesCount(), 2);
    QCOMPARE(page->chartModel()->series(0)->title(), QStringLiteral("A"));
    QCOMPARE(page->chartModel()->series(1)->count(), 4);
}

void TestChartsPage::tabSeparatedLogAddsUntitledCurvesWithMarkers()
{
    page->openSingleLog(writeFile(baseFile("plain.txt"), "12.5\t7\n13\t8\n32767\t9\n"));
    page->openSingleLog(writeFile(baseFile("timed.txt"), "2021-01-15-00:00:01\t1\tbar\n"));
    QCOMPARE(seam->messages, QStringList());
    ChartModel *model = page->chartModel();
    QCOMPARE(model->seriesCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(model->series(i)->title().isEmpty());
        QVERIFY(model->series(i)->pointMarkers());
    }
    QVERIFY(!model->series(0)->xIsDateTime());
    QCOMPARE(model->series(0)->point(1).x, 1.0);
    QVERIFY(model->series(0)->point(2).isNull);
    QVERIFY(model->series(2)->xIsDateTime());
    QVERIFY(model->series(0)->colour() != model->series(1)->colour());
}

void TestChartsPage::failingLogAttachesNothing()
{
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    page->openSingleLog(writeFile(baseFile("bad.txt"), "1\t2\n3\tfour\n"));
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(seam->messages.size(), 1);
    QVERIFY2(seam->messages[0].startsWith(QStringLiteral("Error: Line 2:")), qPrintable(seam->messages[0]));
}

void TestChartsPage::fileWithoutALogLineIsTold()
{
    // Zero bytes where a power failure cut the writing short: told, opened alone or
    // in a run, not passed over in silence; the writer's empty placeholder and a data
    // log's header without records are no news.
    const QByteArray zeros(4096, '\0');
    page->openSingleLog(writeFile(logPath("Nul_1/Nul_2.txt"), zeros));
    QCOMPARE(page->chartModel()->seriesCount(), 0);
    QCOMPARE(seam->messages, QStringList{QStringLiteral("Error: No line of the file can be read.")});
    seam->messages.clear();
    page->openSingleLog(writeFile(logPath("Nul_1/Nul_6.txt"), dataLog("Nul", "bar", "2", Day, 0) + "\r\n"));
    QCOMPARE(seam->messages, QStringList());

    writeFile(logPath("Nul_1/Nul_1.txt"), dataLog("Nul", "", "0", Day, 2));
    writeFile(logPath("Nul_1/Nul_3.txt"), QByteArray());
    writeFile(logPath("Nul_1/Nul_4.txt"), dataLog("Nul", "", "0", Day + 1, 2, 3));
    // Opened for the next period, before a reading came: its header alone.
    writeFile(logPath("Nul_1/Nul_5.txt"), dataLog("Nul", "bar", "2", Day + 2, 0));
    page->openLogFolders(logPath("Nul_1/Nul_1.txt"));
    QCOMPARE(valuesOf(*page->chartModel()->series(0)).size(), 4);
    QCOMPARE(seam->messages, QStringList{QStringLiteral("Warning: These files are not data logs and were left out:\n"
                                                        "Nul_2.txt: No line of the file can be read.")});
}

void TestChartsPage::valueAxisShowsWholeNumbersInDigitGroups()
{
    // "#,#" until a data log or a table sets a format of its own.
    QCOMPARE(page->chart()->leftAxisDecimals(), ChartView::GroupedWholeNumbers);
    ChartSeries *flow = page->chartModel()->addSeries(QStringLiteral("Flow"), 0x00FF00);
    flow->addPoint(Day, 0);
    flow->addPoint(Day + Second, 24000);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->chart()->replotNow();
    QLocale grouping = page->chart()->plot()->locale();
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QVector<QString> labels = page->chart()->plot()->yAxis->tickVectorLabels();
    QVERIFY2(labels.contains(grouping.toString(20000.0, 'f', 0)), qPrintable(QStringList(labels.begin(), labels.end()).join('|')));
    QVERIFY(labels.contains(QStringLiteral("0")));
    page->grab().save(QDir::temp().filePath(QStringLiteral("kestrova-chartspage.png")));
}

void TestChartsPage::dataLogBreaksWhereItWentSilent()
{
    // 18 at the stop, 10 twenty seconds later: no line runs from one to the other.
    QByteArray log = dataLog("Flow", "", "0", Day, 5, 14);
    const qsizetype header = dataLog("Flow", "", "0", Day, 0).size();
    log += dataLog("Flow", "", "0", Day + 24 * Second, 3, 10).sliced(header); // its records only
    const QString path = writeFile(logPath("Flow_1/Flow_1.txt"), log);
    page->openSingleLog(path);
    QCOMPARE(seam->messages, QStringList());
    const ChartSeries *series = page->chartModel()->series(0);
    QCOMPARE(series->count(), 9);
    QVERIFY(series->point(5).isNull);
    QCOMPARE(series->point(5).x, series->point(4).x);
    QCOMPARE(series->point(4).y, 18.0);
    QCOMPARE(series->point(6).y, 10.0);
    // Opened again, the file's first point goes back in time: that is no silence.
    page->openSingleLog(path);
    QCOMPARE(series->count(), 18);
    QVERIFY(!series->point(9).isNull);
}

void TestChartsPage::damagedLinesAreToldWithTheFirstOne_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("told");
    QTest::newRow("one") << QByteArray("1;44211.0;1\r\n2;44211.00001") << "1 damaged line of Flow_1.txt was left out: line 5.";
    QTest::newRow("three") << QByteArray("1;44211.0;1\r\ncut\r\n2;44211.00001;2\r\n3;44211.00002;x\r\n4;;\r\n")
                           << "3 damaged lines of Flow_1.txt were left out; the first is line 5.";
}

void TestChartsPage::damagedLinesAreToldWithTheFirstOne()
{
    QFETCH(QByteArray, records);
    QFETCH(QString, told);
    page->openSingleLog(writeFile(logPath("Flow_1/Flow_1.txt"), "Flow\r\n\r\n0\r\n" + records));
    QCOMPARE(page->chartModel()->series(0)->count() > 0, true);
    QCOMPARE(seam->messages, QStringList{QStringLiteral("Warning: ") + told});
}

void TestChartsPage::folderWalkReadsTheWholeRunIntoOneCurve()
{
    writeFile(logPath("Tank_2/Tank_4.txt"), dataLog("Tank", "", "0", Day - 1, 2, 900));
    writeFile(logPath("Tank_2/Tank_5.txt"), dataLog("Tank", "", "0", Day, 2, 1));
    writeFile(logPath("Tank_2/Tank_6.txt"), dataLog("Tank", "", "0", Day + 1, 2, 3));
    writeFile(logPath("Tank_3/Tank_1.txt"), dataLog("Tank", "", "0", Day + 2, 2, 5));
    writeFile(logPath("Tank_3/Tank_2.txt"), dataLog("Tank", "", "0", Day + 3, 2, 7));
    page->openLogFolders(logPath("Tank_2/Tank_5.txt"));
    QCOMPARE(seam->messages, QStringList());
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    const ChartSeries *series = page->chartModel()->series(0);
    QCOMPARE(valuesOf(*series), (QList<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

void TestChartsPage::folderWalkGivesTheCurveOfOneFile()
{
    // Files of unlike sizes, read at once, finish out of order; they join in the run's order.
    constexpr int Records = 600;
    const QList<int> perFile{120, 7, 1, 90, 82, 30, 45, 125, 3, 97};
    page->openSingleLog(writeFile(logPath("Whole_1/Whole_1.txt"), "Whole\r\n\r\n2\r\n" + recordsOfOneLog(0, Records)));
    int first = 0;
    for (int file = 0; file < perFile.size(); first += perFile[file], ++file)
        writeFile(logPath(QStringLiteral("Part_%1/Part_%2.txt").arg(file / 6 + 1).arg(file % 6 + 1)),
                  "Part\r\n\r\n2\r\n" + recordsOfOneLog(first, perFile[file]));
    QCOMPARE(first, Records);
    page->openLogFolders(logPath("Part_1/Part_1.txt"));
    QCOMPARE(seam->messages, QStringList());
    QCOMPARE(page->chartModel()->seriesCount(), 2);
    const ChartSeries &whole = *page->chartModel()->series(0);
    const ChartSeries &run = *page->chartModel()->series(1);
    QCOMPARE(whole.count(), Records + 2); // a break at each silence
    QCOMPARE(run.count(), whole.count());
    for (int i = 0; i < whole.count(); ++i) {
        const ChartPoint a = whole.point(i);
        const ChartPoint b = run.point(i);
        if (a.x != b.x || a.y != b.y || a.isNull != b.isNull)
            QFAIL(qPrintable(QStringLiteral("point %1 differs: %2 %3 %4 against %5 %6 %7")
                                 .arg(i).arg(a.x, 0, 'f', 10).arg(a.y).arg(a.isNull)
                                 .arg(b.x, 0, 'f', 10).arg(b.y).arg(b.isNull)));
    }
}

void TestChartsPage::folderWalkLeavesOutFilesThatAreNoLogs()
{
    writeFile(logPath("Tank_A_1/Tank_A_1.txt"), dataLog("Tank_A", "", "0", Day, 2));
    writeFile(logPath("Tank_A_1/Tank_A_2.txt"), dataLog("Tank_A", "", "zwei", Day + 1, 2));
    writeFile(logPath("Tank_A_1/Tank_A_3.txt"), dataLog("Tank_A", "", "0", Day + 2, 2));
    page->openLogFolders(logPath("Tank_A_1/Tank_A_1.txt"));
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(valuesOf(*page->chartModel()->series(0)).size(), 4);
    QCOMPARE(seam->messages.size(), 1);
    QVERIFY2(seam->messages[0].startsWith(QStringLiteral("Warning:")), qPrintable(seam->messages[0]));
    QVERIFY2(seam->messages[0].contains(QStringLiteral("Tank_A_2.txt")), qPrintable(seam->messages[0]));
}

void TestChartsPage::folderWalkTellsTheDamagedLinesOfTheRunInOneLine()
{
    // A run cut short now and then, as by power failures: one line for all of it,
    // not a line per file that would grow the message past the screen.
    constexpr int Files = 40;
    writeFile(logPath("Flow_1/Flow_1.txt"), dataLog("Flow", "", "0", Day, 3));
    for (int file = 2; file <= Files + 1; ++file)
        writeFile(logPath(QStringLiteral("Flow_1/Flow_%1.txt").arg(file)),
                  dataLog("Flow", "", "0", Day + file * 10 * Second, 1) + "2;44211.00\r\n63.\r\n");
    page->openLogFolders(logPath("Flow_1/Flow_1.txt"));
    QCOMPARE(valuesOf(*page->chartModel()->series(0)).size(), 3 + Files);
    QCOMPARE(seam->messages,
             QStringList{QStringLiteral("Warning: %1 damaged lines of %2 files were left out; the first is line 5 of "
                                        "Flow_2.txt.").arg(2 * Files).arg(Files)});
}

void TestChartsPage::folderWalkNamesAFewOfManyFilesLeftOut()
{
    // A message box of a line per file would reach past the screen, its OK button with it.
    constexpr int LeftOut = 25;
    writeFile(logPath("Tank_A_1/Tank_A_1.txt"), dataLog("Tank_A", "", "0", Day, 2));
    for (int file = 2; file <= LeftOut + 1; ++file)
        writeFile(logPath(QStringLiteral("Tank_A_1/Tank_A_%1.txt").arg(file)), dataLog("Tank_A", "", "zwei", Day + file, 2));
    writeFile(logPath(QStringLiteral("Tank_A_1/Tank_A_%1.txt").arg(LeftOut + 2)), dataLog("Tank_A", "", "0", Day + 30, 2));
    page->openLogFolders(logPath("Tank_A_1/Tank_A_1.txt"));
    QCOMPARE(valuesOf(*page->chartModel()->series(0)).size(), 4);
    QCOMPARE(seam->messages.size(), 1);
    const QString told = seam->messages[0];
    QVERIFY2(told.contains(QStringLiteral("Tank_A_2.txt:")) && told.contains(QStringLiteral("Tank_A_11.txt:")), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("Tank_A_12.txt")), qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral("\nand 15 more.")), qPrintable(told));
    QVERIFY2(told.count(QLatin1Char('\n')) <= 12, qPrintable(told));
}

void TestChartsPage::folderWalkRefusesAnUnnumberedFile()
{
    page->openLogFolders(writeFile(logPath("Tank_1/Tank.txt"), dataLog("Tank", "", "0", Day, 2)));
    QCOMPARE(page->chartModel()->seriesCount(), 0);
    QCOMPARE(seam->messages.size(), 1);
    QVERIFY2(seam->messages[0].contains(QStringLiteral("Tank.txt")), qPrintable(seam->messages[0]));
}

void TestChartsPage::optionDecidesBetweenFileAndRun()
{
    writeFile(logPath("Tank_1/Tank_1.txt"), dataLog("Tank", "", "0", Day, 2));
    writeFile(logPath("Tank_1/Tank_2.txt"), dataLog("Tank", "", "0", Day + 1, 3));
    bool openFolders = false;
    page->setFolderWalkChoice([&openFolders] { return openFolders; });
    QVERIFY(page->openFile(logPath("Tank_1/Tank_1.txt")));
    QCOMPARE(page->chartModel()->series(0)->count(), 2);
    page->chartModel()->clear();
    openFolders = true;
    QVERIFY(page->openFile(logPath("Tank_1/Tank_1.txt")));
    QCOMPARE(valuesOf(*page->chartModel()->series(0)).size(), 5);
}

void TestChartsPage::cancelKeepsWhatWasLoaded()
{
    constexpr int Files = 30;
    for (int i = 1; i <= Files; ++i)
        writeFile(logPath(QStringLiteral("Run_1/Run_%1.txt").arg(i)), dataLog("Run", "", "0", Day + i, 100));
    int shown = 0;
    connect(page.get(), &ChartsPage::logFileShown, this, [&] {
        if (++shown == 2)
            page->loadProgress()->findChild<QPushButton *>()->click(); // its Cancel button
    });
    page->openLogFolders(logPath("Run_1/Run_1.txt"));
    QCOMPARE(shown, 2);
    QCOMPARE(valuesOf(*page->chartModel()->series(0)).size(), 200);
    QVERIFY(!page->isLoading());
    QVERIFY(page->toolBar()->isEnabled());
    QCOMPARE(seam->messages, QStringList());
}

void TestChartsPage::progressNamesTheFileBeingRead()
{
    for (int i = 1; i <= 3; ++i)
        writeFile(logPath(QStringLiteral("Run_1/Run_%1.txt").arg(i)), dataLog("Run", "", "0", Day + i, 10));
    QStringList labels;
    connect(page.get(), &ChartsPage::logFileShown, this, [&] { labels << page->loadProgress()->labelText(); });
    page->openLogFolders(logPath("Run_1/Run_1.txt"));
    QCOMPARE(labels.size(), 3);
    QVERIFY2(labels[0].contains(QStringLiteral("Run_1.txt")) && labels[0].contains(QStringLiteral("1 of 3")),
             qPrintable(labels[0]));
    // The label changes at a steady rate, not with every small file: whatever it
    // shows is a file of the run with its own number.
    for (const QString &label : labels) {
        const QRegularExpression named(QStringLiteral("Run_(\\d)\\.txt \\((\\d) of 3\\)"));
        const QRegularExpressionMatch match = named.match(label);
        QVERIFY2(match.hasMatch() && match.captured(1) == match.captured(2), qPrintable(label));
    }
}

void TestChartsPage::tableReplacesTheCurves()
{
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "2", Day, 3)));
    const QString path = writeFile(baseFile("table.csv"), "Time\tDate\tFlow\tLevel\r\n"
                                                                 "08:00:00\t15/01/2021\t1.5\t2\r\n"
                                                                 "08:00:01\t15/01/2021\t2.5\t3\r\n");
    QVERIFY(page->openFile(path));
    QCOMPARE(seam->messages, QStringList());
    ChartModel *model = page->chartModel();
    QCOMPARE(model->seriesCount(), 2);
    QCOMPARE(model->series(0)->title(), QStringLiteral("Flow"));
    QCOMPARE(model->series(1)->title(), QStringLiteral("Level"));
    QCOMPARE(model->series(1)->point(1).y, 3.0);
    QVERIFY(near(model->series(0)->point(0).x, Day + 8.0 / 24));
    QCOMPARE(page->chart()->bottomAxisDateTimeFormat(), QStringLiteral("hh:mm:ss\ndd.MM.yyyy"));
    QCOMPARE(page->chart()->plot()->yAxis->numberPrecision(), 0);
}

void TestChartsPage::tableWithoutDataAsksForAnotherFile()
{
    const QString empty = writeFile(baseFile("empty.csv"), "Time\tDate\tFlow\r\n");
    const QString full = writeFile(baseFile("full.csv"), "Time\tDate\tFlow\r\n08:00:00\t15.01.2021\t4\r\n");
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    seam->answer = MessageSeam::Answer::Yes;
    FileDialogAnswers answers({empty, full});
    page->importFile();
    QCOMPARE(answers.shown, 2);
    QCOMPARE(seam->questions, QStringList{"Kestrova: File has no data! Select a new file.."});
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(page->chartModel()->series(0)->title(), QStringLiteral("Flow"));

    seam->answer = MessageSeam::Answer::Cancel;
    FileDialogAnswers again({empty});
    page->importFile();
    QCOMPARE(again.shown, 1);
    QCOMPARE(page->chartModel()->seriesCount(), 0); // emptied even though the table had nothing
}

void TestChartsPage::damagedTableNamesTheLineAndKeepsTheChart()
{
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    QVERIFY(page->openFile(writeFile(baseFile("bad.csv"), "T\tD\tV\n08:00:00\t15.01.2021\t1\n08:00:01\t31.02.2021\t2\n")));
    // A damaged table changes nothing on the chart.
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(page->chartModel()->series(0)->title(), QStringLiteral("A"));
    QCOMPARE(seam->messages.size(), 1);
    QVERIFY2(seam->messages[0].startsWith(QStringLiteral("Error: Line 3:")), qPrintable(seam->messages[0]));
}

void TestChartsPage::cancelledTableKeepsTheChart()
{
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    QByteArray rows = "Time\tDate\tFlow\r\n";
    for (int i = 0; i < 1000; ++i)
        rows += "08:00:00\t15.01.2021\t4\r\n";
    const QString path = writeFile(baseFile("long.csv"), rows);
    // Cancel is pressed while the table is read (the first thing the page's wait handles).
    QString label;
    bool toolBarEnabled = true;
    QMetaObject::invokeMethod(page.get(), [&] {
        label = page->loadProgress() ? page->loadProgress()->labelText() : QString();
        toolBarEnabled = page->toolBar()->isEnabled();
        page->loadProgress()->findChild<QPushButton *>()->click();
    }, Qt::QueuedConnection);
    QVERIFY(page->openFile(path));
    QVERIFY2(label.contains(QStringLiteral("long.csv")), qPrintable(label));
    QVERIFY(!toolBarEnabled);
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(page->chartModel()->series(0)->title(), QStringLiteral("A"));
    QVERIFY(!page->isLoading());
    QVERIFY(page->toolBar()->isEnabled());
    QCOMPARE(seam->messages, QStringList());
    QCOMPARE(seam->questions, QStringList());
}

void TestChartsPage::teeIsLookedForFirst()
{
    ChartModel stored;
    ChartSeries *series = stored.addSeries(QStringLiteral("Stored"), 0x00FF00);
    series->addPoint(Day, 1);
    series->addPoint(Day + Second, 2);
    ChartSettings settings;
    settings.leftAxisTitle = QStringLiteral("kPa");
    settings.legendVisible = false;
    QString error;
    const QString path = baseFile("data.tee.txt");
    QVERIFY2(ChartFile::write(path, stored, settings, error), qPrintable(error));

    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    QVERIFY(page->openFile(path));
    QCOMPARE(seam->messages, QStringList());
    // Restored as a chart file, not read as a log: the chart is the file's.
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(page->chartModel()->series(0)->title(), QStringLiteral("Stored"));
    QCOMPARE(page->chartModel()->series(0)->count(), 2);
    QCOMPARE(page->chart()->leftAxisTitle(), QStringLiteral("kPa"));
    QVERIFY(!page->showLegendBox()->isChecked());

    page->openFile(writeFile(baseFile("broken.tee"), "not a chart"));
    QCOMPARE(seam->messages.size(), 1);
    QCOMPARE(page->chartModel()->seriesCount(), 1);
}

void TestChartsPage::xmlChartAddsItsCurves()
{
    ChartModel stored;
    stored.addSeries(QStringLiteral("FromXml"), 0x0000FF)->addPoint(Day, 5);
    QString error;
    const QString path = baseFile("chart.xml");
    QVERIFY2(ChartXmlFile::write(path, stored, error), qPrintable(error));
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    page->chart()->setBottomAxisDateTimeFormat(QStringLiteral("hh:mm"));
    QVERIFY(page->openFile(path));
    QCOMPARE(seam->messages, QStringList());
    QCOMPARE(page->chartModel()->seriesCount(), 2);
    QCOMPARE(page->chartModel()->series(1)->title(), QStringLiteral("FromXml"));
    QCOMPARE(page->chart()->bottomAxisDateTimeFormat(), ChartView::DateTimeFormat);
}

void TestChartsPage::importButtonOpensTheChosenFile()
{
    page->show();
    const QString path = writeFile(logPath("Flow_3/Flow_7.txt"), dataLog("Flow", "m3/h", "1", Day, 4));
    FileDialogAnswers answers({path});
    page->importButton()->click();
    QCOMPARE(answers.shown, 1);
    QCOMPARE(page->chartModel()->seriesCount(), 1);
    QCOMPARE(page->chartModel()->series(0)->count(), 4);
    QVERIFY(QFileInfo(KestrovaPaths::logFolder()).isDir());

    FileDialogAnswers cancel({QString()});
    page->importButton()->click();
    QCOMPARE(cancel.shown, 1);
    QCOMPARE(page->chartModel()->seriesCount(), 1);
}

void TestChartsPage::saveThenLoadZoom()
{
    writeFile(KestrovaPaths::confFile(), "DEVICES=COM1;\r\nBackgroundColor=clBlack\r\n");
    page->chart()->setZoomWindow(ZoomWindow{-1.25, 7.5, Day + 0.123456789012, Day + 0.5});
    page->saveZoomButton()->click();
    const QString saved = TempHome::readFile(KestrovaPaths::confFile());
    QVERIFY(saved.startsWith(QStringLiteral("DEVICES=COM1;\r\nBackgroundColor=clBlack\r\nLeftMin=")));
    page->zoomFitBest();
    page->chart()->setZoomWindow(ZoomWindow{0, 1, 0, 1});
    page->loadZoomButton()->click();
    const ZoomWindow window = page->chart()->zoomWindow();
    QCOMPARE(window.leftMin, -1.25);
    QCOMPARE(window.leftMax, 7.5);
    QVERIFY(qAbs(window.bottomMin - (Day + 0.123456789012)) < 1e-9);
    QVERIFY(!page->chart()->leftAxisAutomatic());
    QCOMPARE(seam->messages, QStringList());
}

void TestChartsPage::loadZoomWithoutKeysGivesZeroWindow()
{
    writeFile(KestrovaPaths::confFile(), "DEVICES=\r\n");
    page->chart()->setZoomWindow(ZoomWindow{3, 4, Day, Day + 1});
    page->loadZoom();
    const ZoomWindow window = page->chart()->zoomWindow();
    QVERIFY(window.leftMin <= 0 && window.leftMax >= 0);
    QVERIFY(qAbs(window.bottomMin) < 1 && qAbs(window.bottomMax) < 1);
    QCOMPARE(seam->messages, QStringList());
}

void TestChartsPage::zoomButtons()
{
    page->chart()->setZoomWindow(ZoomWindow{0, 100, Day, Day + 1});
    page->zoomInButton()->click();
    ZoomWindow window = page->chart()->zoomWindow();
    QVERIFY(qAbs((window.leftMax - window.leftMin) - 100 / 1.2) < 1e-6);
    page->zoomOutButton()->click();
    window = page->chart()->zoomWindow();
    QVERIFY(qAbs((window.leftMax - window.leftMin) - 100 / 1.2 / 0.8) < 1e-6);
    page->zoomFitBestButton()->click();
    QVERIFY(page->chart()->leftAxisAutomatic());
    QVERIFY(page->chart()->bottomAxisAutomatic());
}

void TestChartsPage::coloursFromConfIni_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("grid");
    QTest::addColumn<QColor>("labels");
    QTest::newRow("no conf.ini") << QByteArray() << QColor(Qt::black) << QColor(0, 128, 0) << QColor(Qt::white);
    QTest::newRow("white background")
        << QByteArray("BackgroundColor=clWhite\r\nAxisColor=clRed\r\nGridColor=clBlue\r\n") << QColor(Qt::white)
        << QColor(0, 0, 255) << QColor(Qt::black);
    QTest::newRow("other background")
        << QByteArray("BackgroundColor=clNavy\r\nAxisColor=clRed\r\nGridColor=clBlue\r\n") << QColor(0, 0, 128)
        << QColor(0, 0, 255) << QColor(Qt::white);
    QTest::newRow("background missing: all defaults")
        << QByteArray("AxisColor=clRed\r\nGridColor=clBlue\r\n") << QColor(Qt::black) << QColor(0, 128, 0)
        << QColor(Qt::white);
}

void TestChartsPage::coloursFromConfIni()
{
    QFETCH(QByteArray, conf);
    QFETCH(QColor, background);
    QFETCH(QColor, grid);
    QFETCH(QColor, labels);
    if (!conf.isNull())
        writeFile(KestrovaPaths::confFile(), conf);
    page->show();
    QCustomPlot *plot = page->chart()->plot();
    QCOMPARE(plot->axisRect()->backgroundBrush().color(), background);
    QCOMPARE(plot->xAxis->grid()->pen().color(), grid);
    QCOMPARE(plot->xAxis->grid()->pen().style(), Qt::DashLine);
    QCOMPARE(plot->yAxis->tickLabelColor(), labels);
    QCOMPARE(plot->selectionRect()->pen().color(), labels);
    QCOMPARE(seam->messages, QStringList());
}

void TestChartsPage::invalidColourIsReportedAndChangesNothing()
{
    writeFile(KestrovaPaths::confFile(), "BackgroundColor=clWhite\r\nAxisColor=clRed\r\nGridColor=greenish\r\n");
    page->show();
    QCOMPARE(seam->messages.size(), 1);
    QVERIFY2(seam->messages[0].contains(QStringLiteral("greenish")), qPrintable(seam->messages[0]));
    QCOMPARE(page->chart()->plot()->axisRect()->backgroundBrush().color(), QColor(Qt::black));
}

void TestChartsPage::showLegendSwitchesTheLegend()
{
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    page->chart()->replotNow();
    QCustomPlot *plot = page->chart()->plot();
    QVERIFY(page->showLegendBox()->isChecked());
    QVERIFY(plot->legend->visible());
    page->showLegendBox()->click();
    QVERIFY(!plot->legend->visible());
    page->showLegendBox()->click();
    QVERIFY(plot->legend->visible());
}

void TestChartsPage::gridFollowsTheCurves()
{
    page->openFile(writeFile(baseFile("t.csv"), "T\tD\tP\tQ\tR\n08:00:00\t15.01.2021\t1\t2\t3\n"));
    page->chart()->replotNow();
    QCOMPARE(page->valueGrid()->model()->columnCount(), 6);
    QCOMPARE(page->valueGrid()->model()->rowCount(), 1);
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    page->chart()->replotNow();
    QCOMPARE(page->valueGrid()->model()->columnCount(), 8);
    QCOMPARE(page->valueGrid()->model()->rowCount(), 3);
}

void TestChartsPage::toolBarButtonsAreNamedByTheirHints()
{
    page->show();
    for (QToolButton *button : page->toolBar()->findChildren<QToolButton *>()) {
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(button->accessibleName(), button->toolTip());
    }
    QCOMPARE(page->showLegendBox()->accessibleName(), QStringLiteral("Show Legend"));
    QCOMPARE(page->importButton()->toolTip(), QStringLiteral("Import"));
    QCOMPARE(page->zoomFitBestButton()->toolTip(), QStringLiteral("Zoom Fit Best"));
    for (QToolButton *button : {page->manageChartButton(), page->importButton(), page->exportButton(),
                                page->printPreviewButton()})
        QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
}

void TestChartsPage::commandBarPansCopiesAndSaves()
{
    page->show();
    page->openSingleLog(writeFile(logPath("A_1/A_1.txt"), dataLog("A", "", "0", Day, 3)));
    ChartCommandBar *bar = page->commandBar();
    QCustomPlot *plot = page->chart()->plot();
    QCOMPARE(plot->selectionRectMode(), QCP::srmZoom);
    bar->panButton()->click();
    QCOMPARE(plot->selectionRectMode(), QCP::srmNone);
    QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
    bar->zoomButton()->click();
    QCOMPARE(plot->selectionRectMode(), QCP::srmZoom);
    QVERIFY(!plot->interactions().testFlag(QCP::iRangeDrag));

    bar->threeDButton()->click();
    QVERIFY(page->chart()->is3D());
    bar->threeDButton()->click();
    QVERIFY(!page->chart()->is3D());

    bar->copyButton()->click();
    QVERIFY(!QApplication::clipboard()->image().isNull());
    const QString picture = baseFile("chart.png");
    QVERIFY(bar->savePicture(picture));
    QCOMPARE(QImage(picture).size(), page->chart()->size());
    QVERIFY(!bar->savePicture(baseFile("no/such/folder/chart.png")));
    QCOMPARE(seam->messages.size(), 1);
}

// The open dialog comes back where the operator used it last, with the same file
// type, also in a program started anew; it offers every kind it reads at once.
void TestChartsPage::importRemembersItsFolderAndFileType()
{
    const QString logs = QDir(KestrovaPaths::logFolder()).absolutePath();
    const QString table = writeFile(baseFile("exports/flow.csv"), "Time\tDate\tFlow\r\n08:00:00\t15.01.2021\t4\r\n");
    FileDialogAnswers first({table});
    page->importFile();
    QCOMPARE(first.shown, 1);
    // The first time: the log folder, with the logs.
    QCOMPARE(first.folders, QStringList{logs});
    QCOMPARE(first.selectedFilters, QStringList{"Text File (*.txt)"});
    QCOMPARE(first.nameFilters.first(), QStringLiteral("All Kestrova Files (*.txt *.csv *.xml *.tee *.xls)"));
    QCOMPARE(page->chartModel()->seriesCount(), 1);

    page = std::make_unique<ChartsPage>(); // as after a restart: only the settings are left
    FileDialogAnswers again({QString()});
    page->importFile();
    QCOMPARE(again.folders, QStringList{QFileInfo(table).absolutePath()});
    QCOMPARE(again.selectedFilters, QStringList{"CSV File (*.csv)"});

    // A kept folder that is gone: the log folder again.
    QVERIFY(QDir(QFileInfo(table).absolutePath()).removeRecursively());
    FileDialogAnswers gone({QString()});
    page->importFile();
    QCOMPARE(gone.folders, QStringList{logs});
    QCOMPARE(gone.selectedFilters, QStringList{"CSV File (*.csv)"});
}

void TestChartsPage::toolBarFitsANarrowWindow()
{
    // On a screen 800 pixels wide, beside the channel tree: the page does not widen
    // the window past the screen; its tool bar scrolls to its last control instead.
    page->resize(640, 480);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QTRY_COMPARE(page->width(), 640);
    QVERIFY2(page->minimumSizeHint().width() <= 640, qPrintable(QString::number(page->minimumSizeHint().width())));
    auto *strip = qobject_cast<QScrollArea *>(page->toolBar()->parentWidget()->parentWidget());
    QVERIFY(strip);
    QScrollBar *scroll = strip->horizontalScrollBar();
    QTRY_VERIFY(scroll->isVisible());
    QVERIFY(page->chart()->mapTo(page.get(), QPoint(0, 0)).y() > strip->geometry().bottom());
    scroll->setValue(scroll->maximum());
    const QRect legendBox(page->showLegendBox()->mapTo(strip->viewport(), QPoint(0, 0)), page->showLegendBox()->size());
    QVERIFY(strip->viewport()->rect().contains(legendBox));
    // Wide enough again, the scroll bar goes and the bar is as high as before.
    page->resize(1400, 480);
    QTRY_VERIFY(!scroll->isVisible());
    QCOMPARE(strip->height(), page->toolBar()->height());
}

QTEST_MAIN(TestChartsPage)
#include "tst_chartspage.moc"
