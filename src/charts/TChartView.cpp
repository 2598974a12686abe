#include "TChartView.h"

#include "ChartStyle.h"
#include "ChartTime.h"
#include "TCheckLegendItem.h"
#include "TPerspectiveView.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStackedLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

const QString TChartView::kTimeFormat = QStringLiteral("hh:mm:ss");
const QString TChartView::kDateTimeFormat = QStringLiteral("hh:mm:ss:zzz\ndd.MM.yyyy");

namespace {

constexpr int kReplotIntervalMs = 33;

QSharedPointer<QCPAxisTickerDateTime> DateTimeTicker(QCustomPlot *plot)
{
    return plot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
}

QSharedPointer<QCPAxisTickerFixed> FixedTicker(QCustomPlot *plot)
{
    return plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
}

double PlotKey(double days)
{
    return ChartTime::DaysToPlotSeconds(days);
}

double PlotValue(const TChartPoint &point)
{
    return point.IsNull ? std::numeric_limits<double>::quiet_NaN() : point.Y;
}

} // namespace

TChartView::TChartView(TChartModel *chartModel, QWidget *parent)
    : QWidget(parent), model(chartModel ? chartModel : new TChartModel(this))
{
    // Opaque, so that a sibling chart stacked above hides this one from the exposure test.
    setAttribute(Qt::WA_OpaquePaintEvent);
    replotTimer.setSingleShot(true);
    replotTimer.setInterval(kReplotIntervalMs);
    SetUpPlot();
    connect(&replotTimer, &QTimer::timeout, this, &TChartView::OnReplotTimer);
    connect(model, &TChartModel::SeriesListChanged, this, [this] {
        curvesStale = true;
        ScheduleReplot();
    });
    connect(model, &TChartModel::DataChanged, this, &TChartView::ScheduleReplot);
    connect(model, &TChartModel::LookChanged, this, &TChartView::ScheduleReplot);
    ScheduleReplot();
}

TChartView::~TChartView() = default;

void TChartView::SetUpPlot()
{
    plot = new QCustomPlot(this);
    perspective = new TPerspectiveView(this);
    stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(plot);
    stack->addWidget(perspective);
    stack->setCurrentWidget(plot);

    plot->setAutoAddPlottableToLegend(false);
    plot->setNotAntialiasedElements(QCP::aePlottables);
    plot->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    plot->setInteractions(QCP::iRangeZoom);
    plot->setSelectionRectMode(QCP::srmZoom);

    auto timeTicker = QSharedPointer<QCPAxisTickerDateTime>::create();
    timeTicker->setDateTimeSpec(Qt::UTC);
    timeTicker->setDateTimeFormat(kTimeFormat);
    plot->xAxis->setTicker(timeTicker);
    auto valueTicker = QSharedPointer<QCPAxisTickerFixed>::create();
    valueTicker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    plot->yAxis->setTicker(valueTicker);
    SetLeftAxisIncrement(1);
    SetLeftAxisDecimals(0);
    plot->yAxis->setSubTicks(true);

    SetBackgroundColour(Qt::black);
    SetAxisColour(Qt::white);
    SetGridColour(QColor(45, 91, 96));
    SetLabelColour(Qt::white);

    QFont legendFont = font();
    legendFont.setBold(true);
    legendFont.setPixelSize(13);
    plot->legend->setFont(legendFont);
    QLinearGradient shade(0, 0, 0, 1);
    shade.setCoordinateMode(QGradient::ObjectMode);
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, QColor(192, 192, 192));
    plot->legend->setBrush(QBrush(shade));
    plot->legend->setBorderPen(QPen(Qt::gray, 1));
    plot->legend->setMargins(QMargins(10, 4, 10, 4));
    plot->legend->setSelectableParts(QCPLegend::spNone);
    plot->legend->setVisible(false);

    connect(plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this] { OnAxisRangeChanged(true); });
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this] { OnAxisRangeChanged(false); });
    plot->installEventFilter(this);
    perspective->installEventFilter(this);
}

QCPGraph *TChartView::GraphOf(const TChartSeries *series) const
{
    for (const Curve &curve : curves)
        if (curve.series == series)
            return curve.graph;
    return nullptr;
}

void TChartView::SetBackgroundColour(const QColor &colour)
{
    plot->setBackground(QBrush(colour));
    plot->axisRect()->setBackground(QBrush(colour));
    perspective->SetBackground(colour);
    ScheduleReplot();
}

void TChartView::SetAxisColour(const QColor &colour)
{
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setBasePen(QPen(colour, 1));
        axis->setTickPen(QPen(colour, 1));
        axis->setSubTickPen(QPen(colour, 1, axis == plot->yAxis ? Qt::DashLine : Qt::SolidLine));
    }
    ScheduleReplot();
}

void TChartView::SetGridColour(const QColor &colour)
{
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->grid()->setPen(QPen(colour, 1, Qt::SolidLine));
        axis->grid()->setZeroLinePen(QPen(colour, 1, Qt::SolidLine));
    }
    ScheduleReplot();
}

void TChartView::SetLabelColour(const QColor &colour)
{
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setTickLabelColor(colour);
        axis->setLabelColor(colour);
    }
    plot->selectionRect()->setPen(QPen(colour, 1, Qt::DashLine));
    ScheduleReplot();
}

void TChartView::SetLeftAxisDecimals(int decimals)
{
    leftDecimals = decimals;
    if (decimals >= 0) {
        plot->yAxis->setNumberFormat(QStringLiteral("f"));
        plot->yAxis->setNumberPrecision(decimals);
    } else {
        plot->yAxis->setNumberFormat(QStringLiteral("g"));
        plot->yAxis->setNumberPrecision(6);
    }
    ScheduleReplot();
}

void TChartView::SetLeftAxisIncrement(double increment)
{
    if (increment > 0)
        FixedTicker(plot)->setTickStep(increment);
    ScheduleReplot();
}

void TChartView::SetLeftAxisTitle(const QString &title)
{
    plot->yAxis->setLabel(title);
    ScheduleReplot();
}

void TChartView::SetBottomAxisDateTimeFormat(const QString &format)
{
    DateTimeTicker(plot)->setDateTimeFormat(format);
    ScheduleReplot();
}

QString TChartView::BottomAxisDateTimeFormat() const
{
    return DateTimeTicker(plot)->dateTimeFormat();
}

TZoomWindow TChartView::ZoomWindow() const
{
    const QCPRange left = plot->yAxis->range();
    const QCPRange bottom = plot->xAxis->range();
    return TZoomWindow{left.lower, left.upper, ChartTime::PlotSecondsToDays(bottom.lower),
                       ChartTime::PlotSecondsToDays(bottom.upper)};
}

void TChartView::SetZoomWindow(const TZoomWindow &window)
{
    SetLeftAxisWindow(window.LeftMin, window.LeftMax);
    SetBottomAxisWindow(window.BottomMin, window.BottomMax);
}

void TChartView::SetLeftAxisWindow(double minimum, double maximum)
{
    leftAutomatic = false;
    ApplyRange(true, minimum, maximum);
}

void TChartView::SetBottomAxisWindow(double minimum, double maximum)
{
    bottomAutomatic = false;
    ApplyRange(false, PlotKey(minimum), PlotKey(maximum));
}

void TChartView::ApplyRange(bool leftAxis, double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    if (minimum > maximum)
        std::swap(minimum, maximum);
    // The plot refuses an empty range; show a unit around the point instead.
    if (!QCPRange::validRange(minimum, maximum)) {
        minimum -= 0.5;
        maximum += 0.5;
    }
    QCPAxis *axis = leftAxis ? plot->yAxis : plot->xAxis;
    if (axis->range() == QCPRange(minimum, maximum))
        return;
    applyingRange = true;
    axis->setRange(minimum, maximum);
    applyingRange = false;
    ScheduleReplot();
}

void TChartView::ZoomPercent(double percent)
{
    if (!(percent > 0))
        return;
    const double factor = 100.0 / percent;
    const QCPRange left = plot->yAxis->range();
    const QCPRange bottom = plot->xAxis->range();
    leftAutomatic = false;
    bottomAutomatic = false;
    ApplyRange(true, left.center() - left.size() / 2 * factor, left.center() + left.size() / 2 * factor);
    ApplyRange(false, bottom.center() - bottom.size() / 2 * factor, bottom.center() + bottom.size() / 2 * factor);
}

void TChartView::FitBest()
{
    leftAutomatic = true;
    bottomAutomatic = true;
    ScheduleReplot();
}

void TChartView::OnAxisRangeChanged(bool leftAxis)
{
    if (applyingRange)
        return;
    // The operator zoomed with the mouse: that axis keeps the window it got.
    (leftAxis ? leftAutomatic : bottomAutomatic) = false;
}

void TChartView::SetLegendLastValues(bool lastValues)
{
    legendLastValues = lastValues;
    ScheduleReplot();
}

void TChartView::SetLegendVisible(bool visible)
{
    plot->legend->setVisible(visible && !curves.empty());
    legendWanted = visible;
    ScheduleReplot();
}

QRect TChartView::LegendCheckBoxRect(int seriesIndex) const
{
    for (const Curve &curve : curves) {
        if (curve.legendItem->SeriesIndex() != seriesIndex)
            continue;
        const QRect box = curve.legendItem->CheckBoxRect();
        return QRect(plot->mapTo(this, box.topLeft()), box.size());
    }
    return QRect();
}

QString TChartView::LegendText(int seriesIndex) const
{
    for (const Curve &curve : curves)
        if (curve.legendItem->SeriesIndex() == seriesIndex)
            return curve.legendItem->Text();
    return QString();
}

bool TChartView::OnPlotMouseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // A press on a legend entry toggles its curve; it must not start a zoom rectangle,
    // and its release must not reach the plot either.
    if (event->type() == QEvent::MouseButtonRelease)
        return std::exchange(legendPressed, false);
    if (!plot->legend->visible() || curvesStale)
        return false;
    for (const Curve &curve : curves) {
        if (!curve.legendItem->outerRect().contains(event->position().toPoint()))
            continue;
        if (TChartSeries *series = model->Series(curve.legendItem->SeriesIndex()))
            series->SetVisible(!series->Visible());
        legendPressed = true;
        return true;
    }
    return false;
}

void TChartView::Set3D(bool on)
{
    if (threeD == on)
        return;
    threeD = on;
    stack->setCurrentWidget(on ? static_cast<QWidget *>(perspective) : plot);
    ScheduleReplot();
}

void TChartView::SetView3D(double newElevation, double newRotation, double newZoom)
{
    elevation = newElevation;
    rotation = newRotation;
    zoom3D = newZoom;
    perspective->SetView(elevation, rotation, zoom3D, perspectivePercent);
}

void TChartView::SetPerspective3D(double percent)
{
    perspectivePercent = percent;
    perspective->SetView(elevation, rotation, zoom3D, perspectivePercent);
}

void TChartView::SetDepth3D(double percent)
{
    perspective->SetDepth(percent);
}

void TChartView::SetSurroundColour3D(const QColor &colour)
{
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    perspective->SetBackground(colour);
}

void TChartView::ScheduleReplot()
{
    if (drawing || replotTimer.isActive())
        return;
    replotTimer.start();
}

bool TChartView::CanBeSeen() const
{
    // The shown child covers this widget whole, so it is the one whose exposure counts.
    const QWidget *shown = stack->currentWidget();
    return shown->isVisible() && !shown->visibleRegion().isEmpty();
}

void TChartView::OnReplotTimer()
{
    if (!CanBeSeen()) {
        replotPending = true;
        return;
    }
    ReplotNow();
}

void TChartView::ReplotNow()
{
    replotTimer.stop();
    QElapsedTimer cost;
    cost.start();
    drawing = true;
    if (curvesStale)
        RebuildCurves();
    ApplyLook();
    for (Curve &curve : curves)
        SyncCurve(curve);
    UpdateLegendTexts();
    emit AboutToDraw();
    RescaleAutomaticAxes();
    if (threeD)
        DrawPerspective();
    else
        plot->replot(QCustomPlot::rpQueuedRefresh);
    ++replotCount;
    replotPending = false;
    drawing = false;
    emit AfterDraw();
    // A costly redraw (many long curves) waits twice its own time before the next,
    // so drawing never takes more than a third of the GUI thread.
    replotTimer.setInterval(std::max(kReplotIntervalMs, int(2 * cost.elapsed())));
}

void TChartView::RebuildCurves()
{
    plot->legend->clearItems();
    plot->clearGraphs();
    curves.clear();
    for (int i = 0; i < model->SeriesCount(); ++i) {
        Curve curve;
        curve.series = model->Series(i);
        curve.graph = plot->addGraph();
        curve.graph->setAdaptiveSampling(true);
        curve.legendItem = new TCheckLegendItem(plot->legend, i);
        plot->legend->addItem(curve.legendItem);
        curves.push_back(curve);
    }
    plot->legend->setVisible(legendWanted && !curves.empty());
    curvesStale = false;
}

void TChartView::ApplyLook()
{
    for (Curve &curve : curves) {
        const QColor colour = ColourFromValue(curve.series->Colour());
        curve.graph->setPen(QPen(colour, 1));
        curve.graph->setName(curve.series->Title());
        curve.graph->setVisible(curve.series->Visible());
        curve.legendItem->setFont(plot->legend->font());
        curve.legendItem->setTextColor(colour);
        curve.legendItem->SetChecked(curve.series->Visible());
    }
}

void TChartView::SyncCurve(Curve &curve)
{
    const TChartSeries &series = *curve.series;
    if (!curve.synced || curve.syncedRevision != series.Revision()) {
        RefillCurve(curve);
        return;
    }
    const uint64_t added = series.AddedTotal() - curve.syncedAdded;
    const uint64_t removed = series.RemovedTotal() - curve.syncedRemoved;
    if (added == 0 && removed == 0)
        return;
    QSharedPointer<QCPGraphDataContainer> data = curve.graph->data();
    if (removed > 0) {
        if (series.Count() == 0)
            data->clear();
        else
            data->removeBefore(PlotKey(series.Point(0).X));
    }
    const int fresh = int(std::min<uint64_t>(added, uint64_t(series.Count())));
    if (fresh > 0) {
        QVector<double> keys(fresh);
        QVector<double> values(fresh);
        for (int i = 0; i < fresh; ++i) {
            const TChartPoint &point = series.Point(series.Count() - fresh + i);
            keys[i] = PlotKey(point.X);
            values[i] = PlotValue(point);
        }
        curve.graph->addData(keys, values, true);
    }
    // Equal X values at the front can defeat the key-based trim: start over then.
    if (data->size() != series.Count()) {
        RefillCurve(curve);
        return;
    }
    curve.syncedAdded = series.AddedTotal();
    curve.syncedRemoved = series.RemovedTotal();
}

void TChartView::RefillCurve(Curve &curve)
{
    const TChartSeries &series = *curve.series;
    QVector<QCPGraphData> points(series.Count());
    for (int i = 0; i < series.Count(); ++i) {
        const TChartPoint &point = series.Point(i);
        points[i] = QCPGraphData(PlotKey(point.X), PlotValue(point));
    }
    curve.graph->data()->set(points, false);
    curve.syncedAdded = series.AddedTotal();
    curve.syncedRemoved = series.RemovedTotal();
    curve.syncedRevision = series.Revision();
    curve.synced = true;
}

void TChartView::UpdateLegendTexts()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (Curve &curve : curves) {
        const TChartSeries &series = *curve.series;
        if (!legendLastValues) {
            curve.legendItem->SetText(series.Title());
            continue;
        }
        if (series.Count() == 0 || series.Last().IsNull) {
            curve.legendItem->SetText(QString());
            continue;
        }
        const double y = series.Last().Y;
        curve.legendItem->SetText(leftDecimals >= 0 ? locale.toString(y, 'f', leftDecimals)
                                                    : locale.toString(y, 'g', 15));
    }
}

void TChartView::RescaleAutomaticAxes()
{
    const bool anyData = std::any_of(curves.begin(), curves.end(), [](const Curve &curve) {
        return curve.series->Visible() && curve.series->Count() > 0;
    });
    if (!anyData)
        return;
    applyingRange = true;
    if (leftAutomatic)
        plot->yAxis->rescale(true);
    if (bottomAutomatic)
        plot->xAxis->rescale(true);
    applyingRange = false;
}

void TChartView::DrawPerspective()
{
    perspective->SetPicture(plot->toPixmap(perspective->width(), perspective->height()));
}

bool TChartView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == plot || watched == perspective) && event->type() == QEvent::Paint && replotPending)
        ScheduleReplot();
    if (watched == plot && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                            event->type() == QEvent::MouseButtonDblClick))
        return OnPlotMouseEvent(static_cast<QMouseEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void TChartView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (replotPending)
        ScheduleReplot();
}
