#include "TGraphForm.h"

#include "ChartStyle.h"
#include "KestrovaPaths.h"
#include "TChartModel.h"
#include "TChartView.h"
#include "TMessageSeam.h"
#include "TValueGridModel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kZoomInPercent = 120;
constexpr double kZoomOutPercent = 80;
constexpr double kDaysPerMillisecond = 1.0 / 86400000.0;
constexpr int kGridHeight = 141;
constexpr int kGridColumnWidth = 110;
} // namespace

TGraphForm::TGraphForm(QWidget *parent) : QWidget(parent), model(new TChartModel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    BuildToolBar();

    chart = new TChartView(model);
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->SetLegendLastValues(true);
    connect(chart, &TChartView::AboutToDraw, this, &TGraphForm::FollowLastValue);

    gridModel = new TValueGridModel(model, this);
    grid = new QTableView;
    grid->setObjectName(QStringLiteral("ChartGrid1"));
    grid->setModel(gridModel);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(chart, &TChartView::AfterDraw, gridModel, &TValueGridModel::Recalculate);

    splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Splitter2"));
    splitter->addWidget(chart);
    splitter->addWidget(grid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, kGridHeight});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
}

TGraphForm::~TGraphForm() = default;

QToolButton *TGraphForm::AddButton(const QString &name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setMinimumHeight(35);
    toolBar->addWidget(button);
    return button;
}

void TGraphForm::BuildToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(38);

    settingsButton = AddButton(QStringLiteral("SpeedButton1"), tr("Settings"), QStringLiteral("Channel Settings"));
    writeButton = AddButton(QStringLiteral("SpeedButton0"), tr("Write"), QStringLiteral("Write Single Register"));
    toolBar->addSeparator();
    threeDButton = AddButton(QStringLiteral("SpeedButton2"), QStringLiteral("3D"), QStringLiteral("3D"));
    threeDButton->setCheckable(true);
    exportButton = AddButton(QStringLiteral("SpeedButton3"), tr("Export"), QStringLiteral("Export"));
    toolBar->addSeparator();
    QToolButton *loadButton = AddButton(QStringLiteral("SpeedButton4"), tr("Load Zoom"), QStringLiteral("Load Zoom"));
    QToolButton *saveButton = AddButton(QStringLiteral("SpeedButton9"), tr("Save Zoom"), QStringLiteral("Save Zoom"));
    toolBar->addSeparator();
    fitBestButton = AddButton(QStringLiteral("SpeedButton11"), tr("Fit Best"), QStringLiteral("Zoom Fit Best"));
    fitBestButton->setCheckable(true);
    zoomLastButton = AddButton(QStringLiteral("SpeedZoomLast"), tr("Last Value"), QStringLiteral("Zoom Last Value"));
    zoomLastButton->setCheckable(true);
    toolBar->addSeparator();
    QToolButton *outButton = AddButton(QStringLiteral("SpeedButton6"), QStringLiteral("-"), QStringLiteral("Zoom Out"));
    QToolButton *inButton = AddButton(QStringLiteral("SpeedButton7"), QStringLiteral("+"), QStringLiteral("Zoom In"));

    SetDialogButtonsVisible(false);
    SetExportButtonVisible(false);

    connect(settingsButton, &QToolButton::clicked, this, &TGraphForm::ChannelSettingsRequested);
    connect(writeButton, &QToolButton::clicked, this, &TGraphForm::WriteRegisterRequested);
    connect(exportButton, &QToolButton::clicked, this, &TGraphForm::ExportRequested);
    connect(threeDButton, &QToolButton::toggled, this, [this](bool on) { chart->Set3D(on); });
    connect(loadButton, &QToolButton::clicked, this, &TGraphForm::LoadWindowZoom);
    connect(saveButton, &QToolButton::clicked, this, &TGraphForm::SaveWindowZoom);
    connect(outButton, &QToolButton::clicked, this, &TGraphForm::ZoomOut);
    connect(inButton, &QToolButton::clicked, this, &TGraphForm::ZoomIn);
    // At most one of the pair is pressed; pressing a pressed one releases it.
    connect(fitBestButton, &QToolButton::clicked, this, [this](bool pressed) {
        if (pressed)
            zoomLastButton->setChecked(false);
        chart->FitBest();
    });
    connect(zoomLastButton, &QToolButton::toggled, this, [this](bool pressed) {
        if (pressed)
            fitBestButton->setChecked(false);
        chart->ScheduleReplot();
    });
}

void TGraphForm::SetDialogButtonsVisible(bool visible)
{
    // A tool bar shows its widgets through actions; hiding the button alone is undone on relayout.
    for (QToolButton *button : {settingsButton, writeButton})
        for (QAction *action : toolBar->actions())
            if (toolBar->widgetForAction(action) == button)
                action->setVisible(visible);
}

void TGraphForm::SetExportButtonVisible(bool visible)
{
    for (QAction *action : toolBar->actions())
        if (toolBar->widgetForAction(action) == exportButton)
            action->setVisible(visible);
}

void TGraphForm::ZoomIn()
{
    chart->ZoomPercent(kZoomInPercent);
}

void TGraphForm::ZoomOut()
{
    chart->ZoomPercent(kZoomOutPercent);
}

void TGraphForm::ZoomFitBest()
{
    zoomLastButton->setChecked(false);
    chart->FitBest();
}

void TGraphForm::SetFollowLastValue(bool on)
{
    zoomLastButton->setChecked(on);
}

bool TGraphForm::FollowsLastValue() const
{
    return zoomLastButton->isChecked();
}

double TGraphForm::TimeStep(uint32_t readIntervalMs)
{
    return std::round(double(readIntervalMs) * kDaysPerMillisecond * 1e10) / 1e10;
}

TZoomWindow TGraphForm::FollowWindow(double x, double y, uint32_t readIntervalMs, int formatIndex)
{
    const double valueStep = AxisIncrement(formatIndex);
    const double timeStep = TimeStep(readIntervalMs);
    return TZoomWindow{y - 2 * valueStep, y + 2 * valueStep, x - 6 * timeStep, x + 6 * timeStep};
}

void TGraphForm::FollowLastValue()
{
    if (!FollowsLastValue())
        return;
    // The channel's own curve is the chart's first series.
    const TChartSeries *own = model->Series(0);
    if (!own || own->Count() == 0)
        return;
    const TChartPoint &last = own->Last();
    chart->SetZoomWindow(FollowWindow(last.X, last.Y, readInterval, formatFloat));
}

void TGraphForm::FeedChartPoint(const QString &title, double x, double y, const QString &label, uint32_t colour)
{
    // Curves belong to the GUI thread; a call from a worker is carried over, in order.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [=, this] { model->FeedPoint(title, x, y, label, colour); },
                                  Qt::QueuedConnection);
        return;
    }
    model->FeedPoint(title, x, y, label, colour);
}

std::optional<QString> TGraphForm::ChannelFile() const
{
    std::optional<QString> path = KestrovaPaths::ChannelFilePath(channelName);
    if (!path)
        TMessageSeam::Current().Show(QStringLiteral("Error"), KestrovaPaths::ChannelNameProblem(channelName));
    return path;
}

bool TGraphForm::LoadWindowZoom()
{
    const std::optional<QString> path = ChannelFile();
    if (!path)
        return false;
    const std::optional<TZoomWindow> window = TZoomWindow::Read(*path, TZoomWindow::EmptyKey::CountsAsZero);
    if (!window)
        return false;
    chart->SetZoomWindow(*window);
    return true;
}

bool TGraphForm::SaveWindowZoom()
{
    const std::optional<QString> path = ChannelFile();
    return path && chart->ZoomWindow().Write(*path);
}

void TGraphForm::RestoreZoomOnShow()
{
    const std::optional<QString> path = ChannelFile();
    if (!path)
        return;
    const std::optional<TZoomWindow> window = TZoomWindow::Read(*path, TZoomWindow::EmptyKey::IsAnError);
    if (!window)
        return;
    chart->SetZoomWindow(*window);
    chart->SetBottomAxisDateTimeFormat(TChartView::kDateTimeFormat);
}

void TGraphForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a real showing counts, not the window system restoring a minimized frame.
    if (event->spontaneous())
        return;
    if (shownBefore)
        RestoreZoomOnShow();
    shownBefore = true;
}

void TGraphForm::closeEvent(QCloseEvent *event)
{
    SaveWindowZoom();
    QWidget::closeEvent(event);
}
