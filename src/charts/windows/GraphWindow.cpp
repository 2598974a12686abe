/*
 * Shows one channel's chart with its tool bar, connection notice and value grid. The constructor
 * makes the chart, the notice and working buttons; ensureBuilt() later places them in a layout
 * with the tool bar and the grid, so code that can run earlier must cope with a null toolBar or
 * splitter. Each draw passes through two hooks: before it followLastValue() may move the zoom
 * window to the newest point, and after it the grid model recalculates. The zoom is written to the
 * channel's file on closing and read back when the window is shown again. Times on the bottom axis
 * are counted in days, so intervals in milliseconds are converted first.
 */
#include "charts/windows/GraphWindow.h"

#include "charts/grid/RowNumberHeader.h"
#include "charts/grid/ValueGridModel.h"
#include "charts/grid/ValueGridView.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartTime.h"
#include "charts/plot/ChartStyle.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ExportDialog.h"
#include "charts/windows/HintedToolButton.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr double ZoomInPercent = 120;
constexpr double ZoomOutPercent = 80;
constexpr double DaysPerMillisecond = 1.0 / 86400000.0;
constexpr int GridHeight = 141;
constexpr int GridColumnWidth = 110;
// Sixty seconds expressed in days.
constexpr double IdleWindowDays = 60.0 / 86400.0;
} // namespace

GraphWindow::GraphWindow(QWidget *parent) : QWidget(nullptr), model(new ChartModel(this))
{
    // Built on its own and placed at the end: each widget added to a window that
    // already holds many walks that window's whole focus chain.
    setAttribute(Qt::WA_DeleteOnClose);
    m_chart = new ChartView(model, this);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setLegendLastValues(true);
    connect(m_chart, &ChartView::aboutToDraw, this, &GraphWindow::followLastValue);
    showIdleTimeWindow();
    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName(QStringLiteral("connectionNotice"));
    noticeLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,0,0); font-weight: bold; padding: 2px 6px; }"));
    noticeLabel->hide();
    // followLastValue() is already connected to the chart and reads zoomLastButton, so the buttons
    // must exist before the chart draws for the first time.
    makeButtons();
    if (parent)
        setParent(parent);
}

// The tool bar, the value grid and the splitter between it and the chart come
// when the window is first shown or its grid is asked for: the start-up loader
// makes a window for every channel, and most of them wait behind the others.
void GraphWindow::ensureBuilt()
{
    // The tool bar doubles as the mark that everything has been built, which makes repeated calls
    // harmless.
    if (toolBar)
        return;
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFixedHeight(38);
    // The items are placed in the order in which makeButtons() queued them; a null entry stands
    // for a separator.
    for (QWidget *item : std::as_const(toolItems)) {
        if (item)
            toolBar->addWidget(item);
        else
            toolBar->addSeparator();
    }
    toolItems.clear();
    // Catches up on a setDialogButtonsVisible() call that came before there was a tool bar.
    applyDialogButtonsVisible();

    gridModel = new ValueGridModel(model, this);
    m_grid = new ValueGridView;
    m_grid->setObjectName(QStringLiteral("valueGrid"));
    m_grid->setVerticalHeader(new RowNumberHeader(m_grid));
    m_grid->setAccessibleName(QStringLiteral("Values"));
    m_grid->setModel(gridModel);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->horizontalHeader()->setDefaultSectionSize(GridColumnWidth);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Connected here and not in the constructor, so a window that was never built spends no time
    // on grid values when its chart draws.
    connect(m_chart, &ChartView::afterDraw, gridModel, &ValueGridModel::recalculate);

    splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("chartSplitter"));
    // The splitter takes the chart over from the window, its parent until now. The order of the
    // two addWidget() calls fixes the indexes: 0 is the chart and 1 the grid, as the stretch
    // factors and keepChartShare() assume.
    splitter->addWidget(m_chart);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, GridHeight});
    m_grid->setMinimumHeight(1); // below its usual minimum when the window is small
    // Comes after both widgets are in and the default sizes are set, so that a saved state has
    // panes to apply to and wins over the defaults.
    if (!pendingSplitterState.isEmpty())
        splitter->restoreState(pendingSplitterState);
    pendingSplitterState.clear();
    splitter->installEventFilter(this);
    connect(splitter, &QSplitter::splitterMoved, this, &GraphWindow::keepChartShare);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(noticeLabel);
    layout->addWidget(splitter, 1);
    // Qt does not show children at once when they are added to a window already on the screen, so
    // a build at that moment has to show them itself.
    if (isVisible()) {
        toolBar->show();
        splitter->show();
    }
}

// show() and hide() both come through this virtual method. Building before the base call means the
// window appears with its full layout.
void GraphWindow::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

QTableView *GraphWindow::grid()
{
    ensureBuilt();
    return m_grid;
}

GraphWindow::~GraphWindow() = default;

// The button belongs to the window until ensureBuilt() moves it into the tool bar. Buttons must be
// added before that, since the queue is read just once.
QToolButton *GraphWindow::addButton(const QString &name, const QString &text, const QString &hint)
{
    QToolButton *button = newHintedToolButton(this, name, text, hint);
    button->setMinimumHeight(35);
    toolItems << button;
    return button;
}

void GraphWindow::addSeparator()
{
    toolItems << nullptr;
}

// The buttons are there from the start (and work) before their tool bar is.
void GraphWindow::makeButtons()
{
    settingsButton = addButton(QStringLiteral("settingsButton"), tr("Settings"), QStringLiteral("Channel Settings"));
    writeButton = addButton(QStringLiteral("writeButton"), tr("Write"), QStringLiteral("Write Single Register"));
    addSeparator();
    threeDButton = addButton(QStringLiteral("threeDButton"), QStringLiteral("3D"), QStringLiteral("3D"));
    threeDButton->setCheckable(true);
    exportButton = addButton(QStringLiteral("exportButton"), tr("Export"), QStringLiteral("Export"));
    addSeparator();
    QToolButton *loadButton = addButton(QStringLiteral("loadZoomButton"), tr("Load Zoom"), QStringLiteral("Load Zoom"));
    QToolButton *saveButton = addButton(QStringLiteral("saveZoomButton"), tr("Save Zoom"), QStringLiteral("Save Zoom"));
    addSeparator();
    fitBestButton = addButton(QStringLiteral("fitBestButton"), tr("Fit Best"), QStringLiteral("Zoom Fit Best"));
    fitBestButton->setCheckable(true);
    zoomLastButton = addButton(QStringLiteral("zoomLastButton"), tr("Last Value"), QStringLiteral("Zoom Last Value"));
    zoomLastButton->setCheckable(true);
    addSeparator();
    QToolButton *outButton = addButton(QStringLiteral("zoomOutButton"), QStringLiteral("-"), QStringLiteral("Zoom Out"));
    QToolButton *inButton = addButton(QStringLiteral("zoomInButton"), QStringLiteral("+"), QStringLiteral("Zoom In"));

    connect(settingsButton, &QToolButton::clicked, this, &GraphWindow::channelSettingsRequested);
    connect(writeButton, &QToolButton::clicked, this, &GraphWindow::writeRegisterRequested);
    connect(exportButton, &QToolButton::clicked, this, &GraphWindow::exportChart);
    connect(threeDButton, &QToolButton::toggled, this, [this](bool on) { m_chart->set3D(on); });
    connect(loadButton, &QToolButton::clicked, this, &GraphWindow::loadWindowZoom);
    connect(saveButton, &QToolButton::clicked, this, &GraphWindow::saveWindowZoom);
    connect(outButton, &QToolButton::clicked, this, &GraphWindow::zoomOut);
    connect(inButton, &QToolButton::clicked, this, &GraphWindow::zoomIn);
    // At most one of the pair is pressed; pressing a pressed one releases it.
    connect(fitBestButton, &QToolButton::clicked, this, [this](bool pressed) {
        if (pressed)
            zoomLastButton->setChecked(false);
        // Connected to clicked, which setChecked() does not send: when the other button releases
        // this one from code, the chart is not fitted again.
        m_chart->fitBest();
    });
    // Connected to toggled, which setChecked() does send, so setFollowLastValue() has the same
    // effect as a press. The replot asked for here leads to followLastValue() through the chart's
    // aboutToDraw signal.
    connect(zoomLastButton, &QToolButton::toggled, this, [this](bool pressed) {
        if (pressed)
            fitBestButton->setChecked(false);
        m_chart->scheduleReplot();
    });
}

// Before the tool bar exists the choice is only stored; ensureBuilt() applies it.
void GraphWindow::setDialogButtonsVisible(bool visible)
{
    dialogButtonsVisible = visible;
    if (toolBar)
        applyDialogButtonsVisible();
}

void GraphWindow::applyDialogButtonsVisible()
{
    // A tool bar shows its widgets through actions; hiding the button alone is undone on relayout.
    for (QToolButton *button : {settingsButton, writeButton})
        for (QAction *action : toolBar->actions())
            if (toolBar->widgetForAction(action) == button)
                action->setVisible(dialogButtonsVisible);
}

// An empty text removes the notice. The label exists from the constructor on, so this works before
// the window is first shown.
void GraphWindow::setConnectionNotice(const QString &text)
{
    noticeLabel->setText(text);
    noticeLabel->setVisible(!text.isEmpty());
}

QString GraphWindow::connectionNotice() const
{
    return noticeLabel->text();
}

void GraphWindow::exportChart()
{
    // This window's chart only, offered under its channel's name.
    ExportDialog::open(m_chart, m_channelName, this);
}

void GraphWindow::zoomIn()
{
    m_chart->zoomPercent(ZoomInPercent);
}

void GraphWindow::zoomOut()
{
    m_chart->zoomPercent(ZoomOutPercent);
}

void GraphWindow::zoomFitBest()
{
    // Following is switched off first; left on, the next draw would replace the fitted window with
    // the one around the last value.
    zoomLastButton->setChecked(false);
    m_chart->fitBest();
}

void GraphWindow::setFollowLastValue(bool on)
{
    zoomLastButton->setChecked(on);
}

bool GraphWindow::followsLastValue() const
{
    return zoomLastButton->isChecked();
}

// Converts the read interval to days, rounded to ten decimals. For example, 1000 ms is
// 0.0000115740740... days, which becomes 0.0000115741.
double GraphWindow::timeStep(uint64_t readIntervalMs)
{
    return std::round(double(readIntervalMs) * DaysPerMillisecond * 1e10) / 1e10;
}

ZoomWindow GraphWindow::followWindow(double x, double y, uint64_t readIntervalMs, int formatIndex)
{
    const double valueStep = axisIncrement(formatIndex);
    const double step = timeStep(readIntervalMs);
    return ZoomWindow{y - 2 * valueStep, y + 2 * valueStep, x - 6 * step, x + 6 * step};
}

// Runs right before each draw, so the new window is part of that same draw. With following off,
// the operator's own zoom is left alone.
void GraphWindow::followLastValue()
{
    if (!followsLastValue())
        return;
    // The channel's own curve is the chart's first series.
    const ChartSeries *own = model->series(0);
    if (!own || own->count() == 0)
        return;
    const ChartPoint &last = own->last();
    m_chart->setZoomWindow(followWindow(last.x, last.y, readInterval, decimalsIndex));
}

void GraphWindow::setCurveStepsRule(std::function<bool(const QString &title)> drawnAsSteps)
{
    // A second call replaces the rule, and the unique connection keeps the slot from being
    // connected twice. Curves already on the chart get the new rule at once through the direct
    // call below.
    stepsRule = std::move(drawnAsSteps);
    // A curve of another channel comes with its first point.
    connect(model, &ChartModel::seriesListChanged, this, &GraphWindow::applyCurveSteps, Qt::UniqueConnection);
    applyCurveSteps();
}

void GraphWindow::applyCurveSteps()
{
    if (!stepsRule)
        return;
    for (int i = 0; i < model->seriesCount(); ++i)
        model->series(i)->setDrawnAsSteps(stepsRule(model->series(i)->title()));
}

void GraphWindow::feedChartPoint(const QString &title, const Sample &sample, uint32_t colour)
{
    model->feedPoint(title, sample, colour);
}

void GraphWindow::breakCurve(const QString &title)
{
    model->breakSeries(title);
}

// Reports an unusable channel name itself, so callers just stop when they get nothing and need no
// message of their own.
std::optional<QString> GraphWindow::channelFile() const
{
    std::optional<QString> path = KestrovaPaths::channelFilePath(m_channelName);
    if (!path)
        MessageSeam::current().show(QStringLiteral("Error"), KestrovaPaths::channelNameProblem(m_channelName));
    return path;
}

// Both axes take the window as it was read, unlike restoreZoomOnShow(), which decides for each
// axis separately. False means that there was no usable path or no window could be read, and the
// chart keeps its zoom.
bool GraphWindow::loadWindowZoom()
{
    const std::optional<QString> path = channelFile();
    if (!path)
        return false;
    const std::optional<ZoomWindow> window = ZoomWindow::read(*path, ZoomWindow::EmptyKey::CountsAsZero);
    if (!window)
        return false;
    m_chart->setZoomWindow(*window);
    return true;
}

bool GraphWindow::saveWindowZoom()
{
    const std::optional<QString> path = channelFile();
    // Without a path the write is not attempted and the result is false.
    return path && m_chart->zoomWindow().write(*path);
}

void GraphWindow::restoreZoomOnShow()
{
    const std::optional<QString> path = channelFile();
    if (!path)
        return;
    const std::optional<ZoomWindow> window = ZoomWindow::read(*path, ZoomWindow::EmptyKey::IsAnError);
    if (!window)
        return;
    // A channel's start stores the window 0 to 0, which means no zoom was saved yet:
    // an axis whose stored window is empty keeps its own scaling. Set, it would show
    // nothing but the second around day 0, 30 December 1899.
    if (window->leftMin != window->leftMax)
        m_chart->setLeftAxisWindow(window->leftMin, window->leftMax);
    // Tested apart from the left axis: a stored left window of 0 to 0 with a bottom window of
    // 45000 to 45001 changes the bottom axis alone.
    if (window->bottomMin != window->bottomMax)
        m_chart->setBottomAxisWindow(window->bottomMin, window->bottomMax);
    m_chart->setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
}

void GraphWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a real showing counts, not the window system restoring a minimized frame.
    if (event->spontaneous())
        return;
    // The first showing keeps the zoom the chart has; the stored zoom is read only when the window
    // comes back after being hidden.
    if (shownBefore)
        restoreZoomOnShow();
    shownBefore = true;
    // Done again at each showing, because the time window set in the constructor has aged by then.
    showIdleTimeWindow();
}

// Gives the chart the last minute up to now as its idle time window.
void GraphWindow::showIdleTimeWindow()
{
    const double now = ChartTime::dateTimeToDays(QDateTime::currentDateTime());
    m_chart->setIdleBottomWindow(now - IdleWindowDays, now);
}

// Before the splitter exists this returns the state waiting to be applied, so a window that was
// never shown hands back the layout it was given.
QByteArray GraphWindow::splitterState() const
{
    return splitter ? splitter->saveState() : pendingSplitterState;
}

void GraphWindow::restoreSplitterState(const QByteArray &state)
{
    if (splitter)
        splitter->restoreState(state);
    else
        pendingSplitterState = state;
}

// Only watches: the event goes on to the base class, and the splitter still handles its own
// resize.
bool GraphWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Checked once the splitter has shared out its new height.
    if (watched == splitter && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &GraphWindow::keepChartShare, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// The share is taken from the height of the whole window, tool bar included, and rounded up: 301
// pixels give (602 + 2) / 3 = 201.
void GraphWindow::keepChartShare()
{
    // The chart keeps at least two thirds of the window, however small the window
    // gets and wherever the splitter is dragged; the grid gives way.
    const int chartMinimum = (2 * height() + 2) / 3;
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2 || sizes.at(0) >= chartMinimum)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    // With a minimum of 201 and panes of 150 and 110, the total of 260 is split into 201 and 59.
    // When the panes together are smaller than the minimum, the chart takes all of it and the grid
    // gets 0, never a negative size.
    splitter->setSizes({std::min(chartMinimum, total), std::max(0, total - chartMinimum)});
}

// The zoom is saved before the base class handles the event, while the chart is still there; the
// window deletes itself once closed. A failed save does not keep the window open.
void GraphWindow::closeEvent(QCloseEvent *event)
{
    saveWindowZoom();
    QWidget::closeEvent(event);
}
