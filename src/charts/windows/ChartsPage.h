#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ChartCommandBar;
class ChartModel;
class ChartView;
struct CsvTable;
class GridPager;
class LogLoader;
class ManageChartDialog;
class QCheckBox;
class QProgressDialog;
class QSplitter;
class QTableView;
class QToolButton;
class ValueGridModel;

// The Charts page: stored logs and files brought in by Import are drawn on its
// chart, with a value grid below it and a tool bar above it (import, zoom,
// the chart's command bar, the legend switch). The chart takes its colours
// from conf.ini every time the page is shown and its saved zoom from there too.
class ChartsPage : public QWidget {
    Q_OBJECT
public:
    explicit ChartsPage(QWidget *parent = nullptr);
    ~ChartsPage() override;

    ChartView *chart() const { return m_chart; }
    ChartModel *chartModel() const;
    QTableView *valueGrid() const { return m_valueGrid; }
    // The page switch of the value grid (hidden while the points fit on one page).
    GridPager *gridPager() const { return m_gridPager; }
    QWidget *toolBar() const { return m_toolBar; }
    QCheckBox *showLegendBox() const { return m_showLegendBox; }
    ChartCommandBar *commandBar() const { return m_commandBar; }
    QToolButton *importButton() const { return m_importButton; }
    QToolButton *loadZoomButton() const { return m_loadZoomButton; }
    QToolButton *saveZoomButton() const { return m_saveZoomButton; }
    QToolButton *zoomFitBestButton() const { return m_zoomFitBestButton; }
    QToolButton *zoomOutButton() const { return m_zoomOutButton; }
    QToolButton *zoomInButton() const { return m_zoomInButton; }
    // Chart management, export and print preview.
    QToolButton *manageChartButton() const { return m_manageChartButton; }
    QToolButton *exportButton() const { return m_exportButton; }
    QToolButton *printPreviewButton() const { return m_printPreviewButton; }

    // Asked at every import of a ".txt" or ".xls" file: true reads the whole
    // run of numbered files and folders from the chosen one ("Open folders").
    void setFolderWalkChoice(std::function<bool()> openFolders);

    // The Import button: asks for a file in the Log folder and opens it.
    void importFile();
    // Opens a file by the kind its name tells (".tee", ".txt"/".xls", ".xml",
    // ".csv", looked for in this order); false when a table without data asks
    // for another file.
    bool openFile(const QString &path);
    // One data log file or tab-separated log.
    void openSingleLog(const QString &path);
    // The chosen data log file and every later file and folder of its run.
    void openLogFolders(const QString &path);
    // The ".csv" table, read away from the window's thread: replaces every
    // curve on the chart once it is read (a cancelled read leaves the chart as it
    // was). False when the table has no data and the operator wants to choose
    // another file.
    bool importTable(const QString &path);
    bool isLoading() const;
    // Stops a running load after the file being read; what is on the chart stays.
    void cancelLoading();
    QProgressDialog *loadProgress() const { return m_loadProgress; }

    // "Manage Chart": the chart's series and colours.
    void manageChart();
    // "Export": the export dialog for this page's chart.
    void exportChart();
    // "Print Preview" of the chart, with the page's print margins.
    void printPreview();
    ManageChartDialog *manageChartDialog() const { return m_manageChartDialog; }

    void loadZoom();
    void saveZoom();
    void zoomFitBest();
    void zoomOut();
    void zoomIn();
    void setLegendShown(bool shown);
    void applyStoredColours();

signals:
    // A log file is on the chart.
    void logFileShown(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class LoadKind { SingleFile, FileRun };

    QToolButton *addButton(const QString &name, const QString &text, const QString &hint);
    void buildToolBar();
    QString askForFile();
    void loadLogs(std::function<QStringList()> listFiles, LoadKind kind);
    // Shows the progress of a load that takes long, with its Cancel button.
    void startLoadProgress(QProgressDialog &progress, LogLoader &fileLoader);
    void endLoadProgress(QProgressDialog &progress);
    // The table read on the loader's thread; nothing when the operator cancelled.
    std::optional<CsvTable> readTable(const QString &path);
    void importChartFile(const QString &path);
    void importXmlFile(const QString &path);

    std::function<bool()> folderWalkChosen;
    ChartView *m_chart = nullptr;
    ValueGridModel *gridModel = nullptr;
    QTableView *m_valueGrid = nullptr;
    GridPager *m_gridPager = nullptr;
    QSplitter *splitter = nullptr;
    QWidget *m_toolBar = nullptr;
    ChartCommandBar *m_commandBar = nullptr;
    QCheckBox *m_showLegendBox = nullptr;
    QToolButton *m_manageChartButton = nullptr;
    QToolButton *m_importButton = nullptr;
    QToolButton *m_exportButton = nullptr;
    QToolButton *m_printPreviewButton = nullptr;
    ManageChartDialog *m_manageChartDialog = nullptr;
    QToolButton *m_loadZoomButton = nullptr;
    QToolButton *m_saveZoomButton = nullptr;
    QToolButton *m_zoomFitBestButton = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    LogLoader *loader = nullptr;
    QProgressDialog *m_loadProgress = nullptr;
};
