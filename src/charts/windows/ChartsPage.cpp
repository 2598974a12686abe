/*
 * Builds the chart page, a tool bar over a splitter with the chart above and its values below, and
 * carries out what the buttons ask for. A chosen file goes through openFile, which picks an
 * importer by name; they fill the chart's one model, and each redraw of the chart refreshes the
 * grid. Logs and tables are read by a LogLoader while a local event loop keeps the window alive,
 * so the call returns only when loading is over. The member loader marks a load, shuts out a
 * second one and is set and cleared by startLoadProgress and endLoadProgress.
 */
#include "charts/windows/ChartsPage.h"

#include "charts/export/ChartPrinting.h"
#include "charts/files/ChartFile.h"
#include "charts/files/ChartXmlFile.h"
#include "charts/files/CsvTable.h"
#include "charts/grid/GridPager.h"
#include "charts/grid/ValueGridModel.h"
#include "charts/logs/ChartImport.h"
#include "charts/logs/DamagedLinesTally.h"
#include "charts/logs/LogLoader.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ZoomWindow.h"
#include "charts/plot/ChartColours.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ChartViewSettings.h"
#include "charts/plot/ColourValue.h"
#include "charts/windows/ChartCommandBar.h"
#include "charts/windows/ExportDialog.h"
#include "charts/windows/HintedToolButton.h"
#include "charts/windows/ImportDialogMemory.h"
#include "charts/windows/ManageChartDialog.h"
#include "charts/windows/ToolBarStrip.h"
#include "config/ColourText.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/NamedColours.h"
#include "config/ValueFile.h"
#include "config/datalog/LogFileRun.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int ToolBarHeight = 36;
constexpr int GridHeight = 121;
constexpr int GridColumnWidth = 110;
constexpr double ZoomInPercent = 120;
constexpr double ZoomOutPercent = 80;
// A load that is done sooner shows no progress window at all.
constexpr int ProgressDelayMs = 400;
// The shortest time between two steps of its bar.
constexpr int ProgressStepMs = 40;

// Normally holds just until the page is first shown, when applyStoredColours sets the grid colour
// from the configuration or its own default.
const QColor StartGridColour(0, 64, 0);

const QString OpenFilter = QStringLiteral("All Kestrova Files (*.txt *.csv *.xml *.tee *.xls);;"
                                          "CSV File (*.csv);;Text File  (*.txt);;XML File  (*.xml);;"
                                          "Binary File  (*.tee);;Excel File  (*.xls)");
// The file type of logs, as the open dialog lists it (it writes each with single spaces).
const QString LogFilterEnd = QStringLiteral("(*.txt)");
const QString ErrorCaption = QStringLiteral("Error");

void showError(const QString &text)
{
    MessageSeam::current().show(ErrorCaption, text);
}

// The files of a run left out, one a line: the first few of a long list, and how many more.
constexpr qsizetype MostFilesNamed = 10;

// Thirteen files give ten lines and "and 3 more."; exactly ten give ten lines and no rest, and a
// shorter list is named in full.
QString leftOutFiles(const QStringList &files)
{
    QStringList lines = files.mid(0, MostFilesNamed);
    if (files.size() > MostFilesNamed)
        lines << QStringLiteral("and %1 more.").arg(files.size() - MostFilesNamed);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The chart comes first because the grid model takes its model and buildToolBar hands the chart to
// the command bar. The tool bar in turn must exist before the layout at the end wraps it in its
// strip.
ChartsPage::ChartsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chartsPage"));
    m_chart = new ChartView(nullptr, this);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setBackgroundColour(Qt::black);
    m_chart->setAxisColour(Qt::white);
    m_chart->setGridStyle(Qt::DashLine);
    m_chart->setGridColour(StartGridColour);
    m_chart->setLabelColour(Qt::white);
    m_chart->setLeftAxisDecimals(ChartView::GroupedWholeNumbers); // "#,#"
    m_chart->setLeftAxisIncrement(1);
    m_chart->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
    m_chart->setLegendVisible(true);

    gridModel = new ValueGridModel(m_chart->model(), this);
    // Made without a parent; adding it to the grid area's layout below gives it one, which then
    // deletes it.
    m_valueGrid = new QTableView;
    m_valueGrid->setObjectName(QStringLiteral("valueGrid"));
    m_valueGrid->setAccessibleName(QStringLiteral("Values"));
    m_valueGrid->setModel(gridModel);
    m_valueGrid->setFrameShape(QFrame::NoFrame);
    m_valueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_valueGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_valueGrid->horizontalHeader()->setDefaultSectionSize(GridColumnWidth);
    m_valueGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_valueGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Every redraw, whoever changed the curves, brings the grid up to date.
    connect(m_chart, &ChartView::afterDraw, gridModel, &ValueGridModel::recalculate);

    buildToolBar();

    splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("gridSplitter"));
    splitter->setOpaqueResize(true);
    splitter->addWidget(m_chart);
    // The grid shows a page of points at a time; the page switch below it comes
    // when the points fill more than one.
    auto *gridArea = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_valueGrid, 1);
    m_gridPager = new GridPager(gridModel, gridArea);
    m_gridPager->addKeysTo(m_valueGrid);
    gridLayout->addWidget(m_gridPager);
    splitter->addWidget(gridArea);
    // With these factors extra height goes to the chart while the grid keeps its own. The sizes
    // set next are only a starting ratio, which the splitter scales to the height it really has.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, GridHeight});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ToolBarStrip(m_toolBar));
    layout->addWidget(splitter, 1);
}

ChartsPage::~ChartsPage() = default;

ChartModel *ChartsPage::chartModel() const
{
    return m_chart->model();
}

// Needs m_toolBar and its layout, so buildToolBar creates both before the first call. The order of
// the calls is the order of the buttons on the bar.
QToolButton *ChartsPage::addButton(const QString &name, const QString &text, const QString &hint)
{
    QToolButton *button = newHintedToolButton(m_toolBar, name, text, hint);
    m_toolBar->layout()->addWidget(button);
    return button;
}

void ChartsPage::buildToolBar()
{
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setFixedHeight(ToolBarHeight);
    auto *layout = new QHBoxLayout(m_toolBar);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);

    m_manageChartButton = addButton(QStringLiteral("manageChartButton"), tr("Manage Chart"), QStringLiteral("Manage Chart"));
    m_importButton = addButton(QStringLiteral("importButton"), tr("Import"), QStringLiteral("Import"));
    m_exportButton = addButton(QStringLiteral("exportButton"), tr("Export"), QStringLiteral("Export"));
    m_printPreviewButton = addButton(QStringLiteral("printPreviewButton"), tr("Print Preview"), QStringLiteral("Print Preview"));
    m_loadZoomButton = addButton(QStringLiteral("loadZoomButton"), tr("Load Zoom"), QStringLiteral("Load Zoom"));
    m_saveZoomButton = addButton(QStringLiteral("saveZoomButton"), tr("Save Zoom"), QStringLiteral("Save Zoom"));
    m_zoomFitBestButton = addButton(QStringLiteral("zoomFitBestButton"), tr("Fit Best"), QStringLiteral("Zoom Fit Best"));
    m_zoomOutButton = addButton(QStringLiteral("zoomOutButton"), QStringLiteral("\u2212"), QStringLiteral("Zoom Out"));
    m_zoomInButton = addButton(QStringLiteral("zoomInButton"), QStringLiteral("+"), QStringLiteral("Zoom In"));

    m_commandBar = new ChartCommandBar(m_chart, m_toolBar);
    layout->addSpacing(12);
    layout->addWidget(m_commandBar);
    layout->addSpacing(12);

    m_showLegendBox = new QCheckBox(tr("Show Legend"), m_toolBar);
    m_showLegendBox->setObjectName(QStringLiteral("showLegendBox"));
    m_showLegendBox->setAccessibleName(QStringLiteral("Show Legend"));
    // Set before toggled is connected, so setLegendShown is not called; the constructor has
    // already made the legend visible, and the two agree from the start.
    m_showLegendBox->setChecked(true);
    layout->addWidget(m_showLegendBox);
    layout->addStretch(1);

    connect(m_manageChartButton, &QToolButton::clicked, this, &ChartsPage::manageChart);
    connect(m_importButton, &QToolButton::clicked, this, &ChartsPage::importFile);
    connect(m_exportButton, &QToolButton::clicked, this, &ChartsPage::exportChart);
    connect(m_printPreviewButton, &QToolButton::clicked, this, &ChartsPage::printPreview);
    connect(m_loadZoomButton, &QToolButton::clicked, this, &ChartsPage::loadZoom);
    connect(m_saveZoomButton, &QToolButton::clicked, this, &ChartsPage::saveZoom);
    connect(m_zoomFitBestButton, &QToolButton::clicked, this, &ChartsPage::zoomFitBest);
    connect(m_zoomOutButton, &QToolButton::clicked, this, &ChartsPage::zoomOut);
    connect(m_zoomInButton, &QToolButton::clicked, this, &ChartsPage::zoomIn);
    connect(m_showLegendBox, &QCheckBox::toggled, this, &ChartsPage::setLegendShown);
}

void ChartsPage::manageChart()
{
    // One dialog for the page's life; it does not block the main window.
    if (!m_manageChartDialog)
        m_manageChartDialog = new ManageChartDialog(m_chart, this);
    // When the dialog is already open behind another window, show() changes nothing and the two
    // calls after it bring it to the front.
    m_manageChartDialog->show();
    m_manageChartDialog->raise();
    m_manageChartDialog->activateWindow();
}

void ChartsPage::exportChart()
{
    ExportDialog::open(m_chart, QStringLiteral("Chart"), this);
}

void ChartsPage::printPreview()
{
    ChartPrinting::openPrintPreview(*m_chart, ChartPrinting::ChartsPageMargins, this);
}

// The function is kept and asked anew each time openFile meets a log, so a changed choice counts
// from the next file on. Without one, only the chosen file is read.
void ChartsPage::setFolderWalkChoice(std::function<bool()> openFolders)
{
    folderWalkChosen = std::move(openFolders);
}

QString ChartsPage::askForFile()
{
    // The dialog opens where it was used last, with the same file type; the first
    // time in the log folder with the logs, which are what is opened most.
    const ImportDialogMemory last = ImportDialogMemory::recalled();
    // A remembered folder may have been deleted or moved since; the log folder then takes its
    // place and is created if need be, so that the dialog has somewhere to open.
    QString folder = last.folder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = KestrovaPaths::logFolder();
        QDir().mkpath(folder);
    }
    QFileDialog dialog(this, tr("Open"), folder, OpenFilter);
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList kinds = dialog.nameFilters();
    QString kind = last.nameFilter;
    if (!kinds.contains(kind)) {
        // Only the text file entry ends this way: the entry for all files lists "*.txt" as well,
        // but its bracket closes after "*.xls".
        const auto logs = std::find_if(kinds.begin(), kinds.end(),
                                       [](const QString &listed) { return listed.endsWith(LogFilterEnd); });
        kind = logs != kinds.end() ? *logs : QString();
    }
    dialog.selectNameFilter(kind);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    // Kept only once a file was accepted, so cancelling leaves the former memory alone. The folder
    // is that of the chosen file, which may differ from where the dialog opened.
    ImportDialogMemory{QFileInfo(chosen).absolutePath(), dialog.selectedNameFilter()}.keep();
    return chosen;
}

// Asks again as long as openFile returns false, which happens when a table turned out empty and
// the user wants another file. Cancelling the dialog, or a path that is no file, ends the loop
// without a message.
void ChartsPage::importFile()
{
    if (isLoading())
        return;
    for (;;) {
        const QString path = askForFile();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        if (openFile(path))
            return;
    }
}

// Returns false only to have importFile ask for another file; errors are reported further down and
// still give true. An extension counts anywhere in the name and the first match wins:
// "run.csv.txt" is read as a log, because ".txt" is tested before ".csv". A name that matches
// nothing is ignored.
bool ChartsPage::openFile(const QString &path)
{
    // The name decides, not the folders above it; ".tee" first, so data.tee.txt is a chart file.
    const QString name = QFileInfo(path).fileName().toLower();
    if (name.contains(QLatin1String(".tee"))) {
        importChartFile(path);
    } else if (name.contains(QLatin1String(".txt")) || name.contains(QLatin1String(".xls"))) {
        if (folderWalkChosen && folderWalkChosen())
            openLogFolders(path);
        else
            openSingleLog(path);
    } else if (name.contains(QLatin1String(".xml"))) {
        importXmlFile(path);
    } else if (name.contains(QLatin1String(".csv"))) {
        return importTable(path);
    }
    return true;
}

void ChartsPage::openSingleLog(const QString &path)
{
    loadLogs([path] { return QStringList{path}; }, LoadKind::SingleFile);
}

void ChartsPage::openLogFolders(const QString &path)
{
    QString error;
    const std::optional<LogFileRun> run = LogFileRun::startingAt(path, error);
    if (!run) {
        showError(error);
        return;
    }
    // The function owns a copy of the run, as the optional is gone when this method returns, and
    // the files are listed when the loader calls it rather than here.
    loadLogs([run = *run] { return run.files(); }, LoadKind::FileRun);
}

// The pointer doubles as the flag: it is set exactly between startLoadProgress and
// endLoadProgress.
bool ChartsPage::isLoading() const
{
    return loader != nullptr;
}

// Only asks the loader to stop. The method waiting in its event loop goes on to clean up once the
// loader reports that it has finished.
void ChartsPage::cancelLoading()
{
    if (loader)
        loader->cancel();
}

// Blocks its caller until the loader has finished, though events are still handled meanwhile. The
// connected functions refer to local variables of this method, which is sound because it does not
// return before the loop ends. Since events can lead back here, a second load is turned away at
// the top.
void ChartsPage::loadLogs(std::function<QStringList()> listFiles, LoadKind kind)
{
    if (isLoading())
        return;
    LogLoader fileLoader;
    QProgressDialog progress(tr("Reading..."), tr("Cancel"), 0, 0, this);
    startLoadProgress(progress, fileLoader);

    QString failure;
    QStringList skipped;
    DamagedLinesTally damaged;
    QElapsedTimer sinceStep;
    connect(&fileLoader, &LogLoader::fileStarted, &progress,
            [&progress, &sinceStep](int index, int total, const QString &path) {
        // One file: a busy bar; a run: how many of its files are read. The label and
        // the bar change at a steady rate, the first file at once: a new label has the
        // dialog lay out its text, a step of a window-modal bar has the window handle
        // its events, and either costs more than reading a small file.
        const int maximum = total > 1 ? total : 0;
        // A range from 0 to 0 makes Qt show a busy bar. It is set before the time check, so that
        // the right kind of bar appears even when the step itself is left out.
        if (progress.maximum() != maximum)
            progress.setRange(0, maximum);
        // The timer is invalid until the first step, which therefore always passes. With files
        // starting at 0, 15, 30 and 45 ms, the first and the fourth are shown.
        if (sinceStep.isValid() && sinceStep.elapsed() < ProgressStepMs)
            return;
        sinceStep.start();
        progress.setLabelText(tr("Reading %1 (%2 of %3)").arg(QDir::toNativeSeparators(path)).arg(index + 1).arg(total));
        // The index counts from zero and so equals the number of files before this one: for the
        // third of five the label says 3 of 5 and the bar stands at 2.
        if (total > 1)
            progress.setValue(index);
    });
    // A file ends in one of three ways. A good one goes to the chart; a failure stops the load if
    // it was the only file or could not be read at all; any other file of a run is noted as
    // skipped and the run goes on. A file without a log line gets its error text first, because
    // both failure branches take their message from log.error.
    connect(&fileLoader, &LogLoader::fileLoaded, this, [&](LoadedLog &log) {
        if (holdsNoLogLine(log))
            log.error = tr("No line of the file can be read.");
        if (log.ok()) {
            damaged.add(log);
            addLogToChart(*m_chart, std::move(log));
            emit logFileShown(log.path);
        } else if (kind == LoadKind::SingleFile || log.unreadable) {
            // A file that cannot be read ends a run too; what was read stays.
            failure = log.error;
            fileLoader.cancel();
        } else {
            skipped << QStringLiteral("%1: %2").arg(QFileInfo(log.path).fileName(), log.error);
        }
    });
    // These logs go straight to the chart: no error check, no count of damaged lines and no
    // logFileShown signal.
    connect(&fileLoader, &LogLoader::runLoaded, this, [&](LoadedLog &log) { addLogToChart(*m_chart, std::move(log)); });
    QEventLoop wait;
    // Must be connected before the start, and finished has to come after a cancel too, because
    // nothing else ends the wait.
    connect(&fileLoader, &LogLoader::finished, &wait, &QEventLoop::quit);
    // The chart is drawn once with everything that was loaded: redrawing a curve that
    // grows by a file at a time would cost the window more than the reading.
    chartModel()->beginUpdate();
    fileLoader.start(std::move(listFiles));
    wait.exec();
    // Pairs with beginUpdate, so no return may be put between the two, or the model would stay in
    // its update. It comes before the messages, which would otherwise hold up the drawing until
    // they are answered.
    chartModel()->endUpdate();

    endLoadProgress(progress);
    // A run can end with both: the failure that stopped it is shown first, then one warning that
    // joins the skipped files and the damaged lines with an empty line between them.
    if (!failure.isEmpty())
        showError(failure);
    QStringList warnings;
    if (!skipped.isEmpty())
        warnings << tr("These files are not data logs and were left out:\n%1").arg(leftOutFiles(skipped));
    if (const QString note = damaged.note(); !note.isEmpty())
        warnings << note;
    if (!warnings.isEmpty())
        MessageSeam::current().show(QStringLiteral("Warning"), warnings.join(QStringLiteral("\n\n")));
}

void ChartsPage::startLoadProgress(QProgressDialog &progress, LogLoader &fileLoader)
{
    progress.setObjectName(QStringLiteral("loadProgress"));
    progress.setWindowTitle(QStringLiteral("Kestrova"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    // The dialog must not close or reset itself when the bar reaches its end; endLoadProgress
    // decides when it goes.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Both pointers lead to local variables of the calling method, so it must call endLoadProgress
    // before it returns.
    loader = &fileLoader;
    m_loadProgress = &progress;
    // The wait handles mouse and keyboard events, so the tool bar is switched off to keep its
    // commands from changing the chart in the middle of a load.
    m_toolBar->setEnabled(false);
    connect(&progress, &QProgressDialog::canceled, &fileLoader, &LogLoader::cancel);
}

void ChartsPage::endLoadProgress(QProgressDialog &progress)
{
    // Cleared before the dialog closes, so that whatever the closing sets off already finds no
    // load running.
    loader = nullptr;
    m_loadProgress = nullptr;
    progress.close();
    m_toolBar->setEnabled(true);
}

// Waits in its own event loop like loadLogs, but hands over one table. The result stays empty when
// the loader ends without delivering one, as after a cancel; a table that could not be read does
// come back, with its error in it.
std::optional<CsvTable> ChartsPage::readTable(const QString &path)
{
    LogLoader tableLoader;
    QProgressDialog progress(tr("Reading %1").arg(QDir::toNativeSeparators(path)), tr("Cancel"), 0, 0, this);
    startLoadProgress(progress, tableLoader);
    std::optional<CsvTable> table;
    // The loader passes its table by reference, and the contents are moved out, so large tables
    // are not copied.
    connect(&tableLoader, &LogLoader::tableLoaded, this, [&table](CsvTable &read) { table = std::move(read); });
    QEventLoop wait;
    connect(&tableLoader, &LogLoader::finished, &wait, &QEventLoop::quit);
    tableLoader.startTable(path);
    wait.exec();
    endLoadProgress(progress);
    return table;
}

// False means that the user wants to choose another file. Being busy, a cancel and an error all
// give true, so importFile does not open its dialog again after them.
bool ChartsPage::importTable(const QString &path)
{
    if (isLoading())
        return true;
    std::optional<CsvTable> table = readTable(path);
    // Cancelled: the chart stays as it was, as it does for a table that cannot be read.
    if (!table)
        return true;
    // A table that cannot be read or is damaged leaves the chart as it was.
    if (!table->ok()) {
        showError(table->error);
        return true;
    }
    // A table replaces what the chart showed, even when it turns out to hold nothing.
    chartModel()->clear();
    if (table->rowCount() == 0) {
        // The chart is already empty by now. Yes returns false and brings the file dialog back;
        // any other answer ends the import with the chart left empty.
        const MessageSeam::Answer answer = MessageSeam::current().askCancellableWithErrorIcon(
            QStringLiteral("Kestrova"), QStringLiteral("File has no data! Select a new file.."), false);
        return answer != MessageSeam::Answer::Yes;
    }
    addTableToChart(*m_chart, std::move(*table));
    return true;
}

// The curves go into the model during the read, while the look comes back in settings and is
// applied only if the read succeeded.
void ChartsPage::importChartFile(const QString &path)
{
    // A chart file restores the whole chart: its curves replace those shown.
    ChartSettings settings;
    QString error;
    if (!ChartFile::read(path, *chartModel(), settings, error)) {
        showError(error);
        return;
    }
    applyChartSettings(*m_chart, settings);
    // If this changes the box, its toggled signal runs setLegendShown, so the chart's legend and
    // the box end up the same.
    m_showLegendBox->setChecked(settings.legendVisible);
}

// Unlike a chart file, this read hands back no settings. Only the bottom axis is set here, to the
// date format the constructor gave it.
void ChartsPage::importXmlFile(const QString &path)
{
    QString error;
    if (!ChartXmlFile::read(path, *chartModel(), error)) {
        showError(error);
        return;
    }
    m_chart->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
}

// Reads from the same file saveZoom writes to. When no window can be read from it, the view stays
// as it is, without a message.
void ChartsPage::loadZoom()
{
    if (const std::optional<ZoomWindow> window =
            ZoomWindow::read(KestrovaPaths::confFile(), ZoomWindow::EmptyKey::CountsAsZero))
        m_chart->setZoomWindow(*window);
}

void ChartsPage::saveZoom()
{
    m_chart->zoomWindow().write(KestrovaPaths::confFile());
}

void ChartsPage::zoomFitBest()
{
    m_chart->fitBest();
}

void ChartsPage::zoomOut()
{
    m_chart->zoomPercent(ZoomOutPercent);
}

void ChartsPage::zoomIn()
{
    m_chart->zoomPercent(ZoomInPercent);
}

// Serves both the box and calls from code. Setting the box emits toggled and enters this method
// again, but box and value then agree, so it stops after one round.
void ChartsPage::setLegendShown(bool shown)
{
    m_chart->setLegendVisible(shown);
    if (m_showLegendBox->isChecked() != shown)
        m_showLegendBox->setChecked(shown);
}

// The background key decides for all three: if it is empty or the file cannot be loaded, the
// defaults are used even where axis or grid colours are stored. The colours are collected in local
// variables first, so one bad text, say for the axis, shows its message and leaves the chart's
// present colours untouched.
void ChartsPage::applyStoredColours()
{
    uint32_t background = NamedColour::Black;
    uint32_t axis = NamedColour::White;
    uint32_t grid = NamedColour::Green;
    ValueFile conf;
    if (conf.load(KestrovaPaths::confFile()) && !conf.value(ChartBackgroundColorKey).isEmpty()) {
        const QString texts[] = {conf.value(ChartBackgroundColorKey), conf.value(ChartAxisColorKey),
                                 conf.value(ChartGridColorKey)};
        // Runs parallel to the texts above; an entry added or moved in one array needs the same
        // change in the other, and the loop's count must match.
        uint32_t *colours[] = {&background, &axis, &grid};
        for (int i = 0; i < 3; ++i) {
            const std::optional<uint32_t> colour = colourFromText(texts[i]);
            if (!colour) {
                showError(QStringLiteral("'%1' is not a valid colour.").arg(texts[i]));
                return;
            }
            *colours[i] = *colour;
        }
    }
    // The grid comes before the axis here, the other way round than in the arrays above; all three
    // have the same type, so the compiler would not notice a swap.
    applyChartColours(*m_chart, colourFromValue(background), colourFromValue(grid), colourFromValue(axis));
}

// Runs each time the page is shown, not just the first, so colours changed in the configuration
// appear on the next showing. A bad colour text is likewise reported every time.
void ChartsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyStoredColours();
}
