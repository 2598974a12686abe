#include "charts/plot/ChartView.h"

#include "charts/perspective/PerspectiveView.h"
#include "charts/plot/ChartPlot.h"
#include "charts/plot/CheckLegendItem.h"
#include "charts/plot/ColourValue.h"
#include "charts/plot/DayTimeTicker.h"
#include "charts/plot/IncrementTicker.h"
#include "charts/plot/PlotPanning.h"
#include "charts/plot/SummaryGraph.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStackedLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

const QString ChartView::TimeFormat = QStringLiteral("hh:mm:ss");
const QString ChartView::DateTimeFormat = QStringLiteral("hh:mm:ss:zzz\ndd.MM.yyyy");

namespace {

// Redraws start at least this far apart (about 40 a second at most).
constexpr int ReplotGapMs = 25;
constexpr double MarkerSize = 3;
// Room above and below the values on an automatic value axis, as a share of their span.
constexpr double ValueAxisMargin = 0.05;

// Beyond this a value's digits before the decimal point outrun what a double
// holds: fixed decimals would write a label wider than the plot.
constexpr double HugeAxisValue = 1e15;

QSharedPointer<QCPAxisTickerFixed> fixedTicker(QCustomPlot *plot)
{
    return plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
}

// From 2^53 on a double no longer holds every whole number.
constexpr double ExactIntegerLimit = 9007199254740992.0;

// The whole number a curve's last point was shown as (a 64-bit count past 2^53,
// which its double rounds), taken from its label; `fallback` when the label
// carries no such number.
QString exactWholeText(const ChartSeries &series, const QString &fallback)
{
    const QString label = series.label(series.count() - 1);
    const QString prefix = series.title() + QLatin1Char(' ');
    if (!label.startsWith(prefix))
        return fallback;
    const QString text = label.mid(prefix.size());
    bool whole = false;
    (void)text.toLongLong(&whole);
    if (!whole)
        (void)text.toULongLong(&whole);
    return whole ? text : fallback;
}

// The significant digits that tell the ticks of a range apart in scientific
// notation: at least 6; a 64-bit counter past 10^15 that moves by a few counts
// needs all of its 16 or 17.
int significantDigits(const QCPRange &range)
{
    constexpr int Fewest = 6;
    constexpr int Most = 17; // a double's
    const double largest = std::max(std::abs(range.lower), std::abs(range.upper));
    const double span = range.size();
    if (!(largest > 0) || !(span > 0) || !std::isfinite(largest) || !std::isfinite(span))
        return Fewest;
    const int digits = int(std::floor(std::log10(largest)) - std::floor(std::log10(span))) + 2;
    return std::clamp(digits, Fewest, Most);
}

// Labels with the chart's decimals (or grouped whole numbers), or in scientific
// notation when the values shown are too large for them or no decimals are set.
void fitValueLabels(QCPAxis &axis, int decimals)
{
    const bool huge = std::max(std::abs(axis.range().lower), std::abs(axis.range().upper)) >= HugeAxisValue;
    const bool grouped = decimals == ChartView::GroupedWholeNumbers;
    const bool fixed = (decimals >= 0 || grouped) && !huge;
    axis.ticker().staticCast<IncrementTicker>()->setGroupedWholeNumbers(grouped && !huge);
    axis.setNumberFormat(fixed ? QStringLiteral("f") : QStringLiteral("g"));
    axis.setNumberPrecision(fixed ? std::max(decimals, 0) : significantDigits(axis.range()));
}

} // namespace

ChartView::ChartView(ChartModel *chartModel, QWidget *parent)
    : QWidget(parent), m_model(chartModel ? chartModel : new ChartModel(this))
{
    // Opaque, so that a sibling chart stacked above hides this one from the exposure test.
    setAttribute(Qt::WA_OpaquePaintEvent);
    replotTimer.setSingleShot(true);
    setUpPlot();
    connect(&replotTimer, &QTimer::timeout, this, &ChartView::onReplotTimer);
    connect(m_model, &ChartModel::seriesListChanged, this, [this] {
        curvesStale = true;
        scheduleReplot();
    });
    connect(m_model, &ChartModel::dataChanged, this, &ChartView::scheduleReplot);
    connect(m_model, &ChartModel::lookChanged, this, &ChartView::scheduleReplot);
    scheduleReplot();
}

ChartView::~ChartView()
{
    // The plot would look up every curve's legend entry among all entries as it goes:
    // minutes for a chart of thousands of curves. Without entries each curve goes at once.
    m_plot->legend->clearItems();
}

void ChartView::setUpPlot()
{
    m_plot = new ChartPlot(this);
    // The plot queues a first redraw of its own, shown or not; this view redraws
    // it when it can be seen (a hidden graph window draws nothing).
    QCoreApplication::removePostedEvents(m_plot, QEvent::MetaCall);
    perspective = new PerspectiveView(this);
    stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_plot);
    stack->addWidget(perspective);
    stack->setCurrentWidget(m_plot);

    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->setNotAntialiasedElements(QCP::aePlottables);
    m_plot->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    m_plot->setInteractions(QCP::iRangeZoom);
    m_plot->setSelectionRectMode(QCP::srmZoom);

    // Keys are the curves' X values; on a date-time axis they are days.
    timeTicker = QSharedPointer<DayTimeTicker>::create();
    timeTicker->setDateTimeSpec(Qt::UTC);
    timeTicker->setDateTimeFormat(TimeFormat);
    numberTicker = QSharedPointer<QCPAxisTicker>::create();
    m_plot->xAxis->setTicker(timeTicker);
    m_plot->yAxis->setTicker(QSharedPointer<IncrementTicker>::create());
    setLeftAxisIncrement(1);
    setLeftAxisDecimals(0);
    m_plot->yAxis->setSubTicks(true);

    setBackgroundColour(Qt::black);
    setAxisColour(Qt::white);
    setGridColour(QColor(45, 91, 96));
    setLabelColour(Qt::white);

    QFont legendFont = font();
    legendFont.setBold(true);
    legendFont.setPixelSize(13);
    m_plot->legend->setFont(legendFont);
    QLinearGradient shade(0, 0, 0, 1);
    shade.setCoordinateMode(QGradient::ObjectMode);
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, QColor(192, 192, 192));
    m_plot->legend->setBrush(QBrush(shade));
    m_plot->legend->setBorderPen(QPen(Qt::gray, 1));
    m_plot->legend->setMargins(QMargins(10, 4, 10, 4));
    m_plot->legend->setSelectableParts(QCPLegend::spNone);
    m_plot->legend->setVisible(false);

    connect(m_plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this] { onAxisRangeChanged(true); });
    connect(m_plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this] { onAxisRangeChanged(false); });
    m_plot->installEventFilter(this);
    new PlotPanning(m_plot, [this] { scheduleReplot(); });
    perspective->installEventFilter(this);
    // The 3D view draws the plot itself, at the size and detail it needs.
    perspective->setPictureRenderer([this](QImage &target, const QTransform &placement, const QSize &size) {
        drawPlotPicture(target, placement, size);
    });
}

void ChartView::drawPlotPicture(QImage &target, const QTransform &placement, const QSize &size)
{
    QCPPainter painter(&target);
    painter.setTransform(placement);
    if (placement.m11() > 1.0) // magnified lines keep their proportions
        painter.setMode(QCPPainter::pmNonCosmetic);
    // The picture holds the chart's colour already (setBackgroundColour gives both the same).
    m_plot->toPainterOverBackground(&painter, size.width(), size.height());
}

QImage ChartView::perspectivePicture(QSize size)
{
    replotNow();
    // A view of its own at that size, seen as this one is seen.
    PerspectiveView picture;
    picture.resize(size);
    picture.setBackground(m_plot->axisRect()->backgroundBrush().color());
    picture.setSurround(surroundBrush);
    picture.setDepth(depthPercent);
    picture.setView(elevation, rotation, m_zoom3D, perspectivePercent);
    picture.setPictureRenderer([this](QImage &target, const QTransform &placement, const QSize &pictureSize) {
        drawPlotPicture(target, placement, pictureSize);
    });
    QImage image(size, QImage::Format_RGB32);
    image.fill(m_plot->axisRect()->backgroundBrush().color());
    picture.render(&image);
    return image;
}

QCustomPlot *ChartView::plot() const
{
    return m_plot;
}

QCPGraph *ChartView::graphOf(const ChartSeries *series) const
{
    for (const Curve &curve : curves)
        if (curve.series == series)
            return curve.graph;
    return nullptr;
}

void ChartView::setBackgroundColour(const QColor &colour)
{
    m_plot->setBackground(QBrush(colour));
    m_plot->axisRect()->setBackground(QBrush(colour));
    perspective->setBackground(colour);
    scheduleReplot();
}

void ChartView::setAxisColour(const QColor &colour)
{
    for (QCPAxis *axis : {m_plot->xAxis, m_plot->yAxis}) {
        axis->setBasePen(QPen(colour, 1));
        axis->setTickPen(QPen(colour, 1));
        axis->setSubTickPen(QPen(colour, 1, axis == m_plot->yAxis ? Qt::DashLine : Qt::SolidLine));
    }
    scheduleReplot();
}

void ChartView::setGridColour(const QColor &colour)
{
    for (QCPAxis *axis : {m_plot->xAxis, m_plot->yAxis}) {
        axis->grid()->setPen(QPen(colour, 1, gridStyle));
        axis->grid()->setZeroLinePen(QPen(colour, 1, gridStyle));
    }
    scheduleReplot();
}

void ChartView::setGridStyle(Qt::PenStyle style)
{
    gridStyle = style;
    setGridColour(m_plot->xAxis->grid()->pen().color());
}

void ChartView::setLabelColour(const QColor &colour)
{
    for (QCPAxis *axis : {m_plot->xAxis, m_plot->yAxis}) {
        axis->setTickLabelColor(colour);
        axis->setLabelColor(colour);
    }
    m_plot->selectionRect()->setPen(QPen(colour, 1, Qt::DashLine));
    scheduleReplot();
}

void ChartView::setLeftAxisDecimals(int decimals)
{
    leftDecimals = decimals < 0 && decimals != GroupedWholeNumbers ? -1 : decimals;
    fitValueLabels(*m_plot->yAxis, leftDecimals);
    scheduleReplot();
}

void ChartView::setLeftAxisIncrement(double increment)
{
    if (increment > 0)
        fixedTicker(m_plot)->setTickStep(increment);
    scheduleReplot();
}

void ChartView::setLeftAxisTitle(const QString &title)
{
    m_plot->yAxis->setLabel(title);
    scheduleReplot();
}

QString ChartView::leftAxisTitle() const
{
    return m_plot->yAxis->label();
}

void ChartView::setBottomAxisDateTimeFormat(const QString &format)
{
    timeTicker->setDateTimeFormat(format);
    scheduleReplot();
}

QString ChartView::bottomAxisDateTimeFormat() const
{
    return timeTicker->dateTimeFormat();
}

void ChartView::setBottomAxisDateTime(bool dateTime)
{
    if (bottomDateTime == dateTime)
        return;
    bottomDateTime = dateTime;
    m_plot->xAxis->setTicker(dateTime ? QSharedPointer<QCPAxisTicker>(timeTicker) : numberTicker);
}

ZoomWindow ChartView::zoomWindow() const
{
    const QCPRange left = m_plot->yAxis->range();
    const QCPRange bottom = m_plot->xAxis->range();
    return ZoomWindow{left.lower, left.upper, bottom.lower, bottom.upper};
}

void ChartView::setZoomWindow(const ZoomWindow &window)
{
    setLeftAxisWindow(window.leftMin, window.leftMax);
    setBottomAxisWindow(window.bottomMin, window.bottomMax);
}

void ChartView::setLeftAxisWindow(double minimum, double maximum)
{
    leftAutomatic = false;
    applyRange(true, minimum, maximum);
}

void ChartView::setBottomAxisWindow(double minimum, double maximum)
{
    bottomAutomatic = false;
    applyRange(false, minimum, maximum);
}

void ChartView::applyRange(bool leftAxis, double minimum, double maximum)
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
    QCPAxis *axis = leftAxis ? m_plot->yAxis : m_plot->xAxis;
    if (axis->range() == QCPRange(minimum, maximum))
        return;
    applyingRange = true;
    axis->setRange(minimum, maximum);
    applyingRange = false;
    scheduleReplot();
}

void ChartView::zoomPercent(double percent)
{
    if (!(percent > 0))
        return;
    const double factor = 100.0 / percent;
    const QCPRange left = m_plot->yAxis->range();
    const QCPRange bottom = m_plot->xAxis->range();
    leftAutomatic = false;
    bottomAutomatic = false;
    applyRange(true, left.center() - left.size() / 2 * factor, left.center() + left.size() / 2 * factor);
    applyRange(false, bottom.center() - bottom.size() / 2 * factor, bottom.center() + bottom.size() / 2 * factor);
}

void ChartView::fitBest()
{
    leftAutomatic = true;
    bottomAutomatic = true;
    scheduleReplot();
}

void ChartView::onAxisRangeChanged(bool leftAxis)
{
    if (applyingRange)
        return;
    // The operator zoomed with the mouse: that axis keeps the window it got.
    (leftAxis ? leftAutomatic : bottomAutomatic) = false;
}

void ChartView::setLegendLastValues(bool lastValues)
{
    legendLastValues = lastValues;
    scheduleReplot();
}

void ChartView::setLegendVisible(bool visible)
{
    m_plot->legend->setVisible(visible && !curves.empty());
    legendWanted = visible;
    scheduleReplot();
}

QRect ChartView::legendCheckBoxRect(int seriesIndex) const
{
    for (const Curve &curve : curves) {
        if (curve.legendItem->seriesIndex() != seriesIndex)
            continue;
        const QRect box = curve.legendItem->checkBoxRect();
        return QRect(m_plot->mapTo(this, box.topLeft()), box.size());
    }
    return QRect();
}

QString ChartView::legendText(int seriesIndex) const
{
    for (const Curve &curve : curves)
        if (curve.legendItem->seriesIndex() == seriesIndex)
            return curve.legendItem->text();
    return QString();
}

bool ChartView::onPlotMouseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // A press on a legend entry toggles its curve; it must not start a zoom rectangle,
    // and its release must not reach the plot either.
    if (event->type() == QEvent::MouseButtonRelease)
        return std::exchange(legendPressed, false);
    if (!m_plot->legend->visible() || curvesStale)
        return false;
    for (const Curve &curve : curves) {
        if (!curve.legendItem->outerRect().contains(event->position().toPoint()))
            continue;
        if (ChartSeries *series = m_model->series(curve.legendItem->seriesIndex()))
            series->setVisible(!series->visible());
        legendPressed = true;
        return true;
    }
    return false;
}

void ChartView::set3D(bool on)
{
    if (threeD == on)
        return;
    threeD = on;
    stack->setCurrentWidget(on ? static_cast<QWidget *>(perspective) : m_plot);
    scheduleReplot();
}

void ChartView::setView3D(double newElevation, double newRotation, double newZoom)
{
    elevation = newElevation;
    rotation = newRotation;
    m_zoom3D = newZoom;
    perspective->setView(elevation, rotation, m_zoom3D, perspectivePercent);
}

void ChartView::setPerspective3D(double percent)
{
    perspectivePercent = percent;
    perspective->setView(elevation, rotation, m_zoom3D, perspectivePercent);
}

void ChartView::setDepth3D(double percent)
{
    depthPercent = percent;
    perspective->setDepth(percent);
}

void ChartView::setSurround3D(const QBrush &brush)
{
    setAttribute(Qt::WA_OpaquePaintEvent, brush.style() == Qt::NoBrush || brush.isOpaque());
    surroundBrush = brush;
    perspective->setSurround(brush);
}

void ChartView::scheduleReplot()
{
    if (drawing || replotTimer.isActive())
        return;
    // A hidden chart (another graph window in front, another page) waits for its show
    // without a timer: many of them would wake the GUI thread for nothing.
    if (!stack->currentWidget()->isVisible()) {
        replotPending = true;
        return;
    }
    // Changes made together (a batch of points) are drawn together, right after the
    // batch; a chart that changes all the time is drawn at a steady rate.
    const qint64 sinceDraw = lastDraw.isValid() ? lastDraw.elapsed() : replotGapMs;
    replotTimer.start(int(std::max<qint64>(0, replotGapMs - sinceDraw)));
}

bool ChartView::canBeSeen() const
{
    // The shown child covers this widget whole, so it is the one whose exposure counts.
    const QWidget *shown = stack->currentWidget();
    return shown->isVisible() && !shown->visibleRegion().isEmpty();
}

void ChartView::onReplotTimer()
{
    if (!canBeSeen()) {
        replotPending = true;
        return;
    }
    replotNow();
}

void ChartView::replotNow()
{
    replotTimer.stop();
    lastDraw.start();
    drawing = true;
    if (curvesStale)
        rebuildCurves();
    applyLook();
    for (Curve &curve : curves)
        syncCurve(curve);
    updateLegendTexts();
    emit aboutToDraw();
    rescaleAutomaticAxes();
    fitValueLabels(*m_plot->yAxis, leftDecimals);
    if (threeD)
        drawPerspective();
    else
        m_plot->redraw();
    ++m_replotCount;
    replotPending = false;
    drawing = false;
    emit afterDraw();
    // A costly redraw (many long curves) waits twice its own time before the next,
    // so drawing never takes more than a third of the GUI thread. The plot itself
    // is drawn at the paint after this; the last one tells what that costs.
    replotGapMs = std::max(ReplotGapMs, int(3 * (double(lastDraw.elapsed()) + m_plot->lastPaintMs())));
}

void ChartView::rebuildCurves()
{
    m_plot->legend->clearItems();
    m_plot->clearGraphs();
    curves.clear();
    for (int i = 0; i < m_model->seriesCount(); ++i) {
        Curve curve;
        curve.series = m_model->series(i);
        curve.graph = new SummaryGraph(m_plot->xAxis, m_plot->yAxis);
        curve.graph->setAdaptiveSampling(true);
        curve.legendItem = new CheckLegendItem(m_plot->legend, i);
        m_plot->legend->addItem(curve.legendItem);
        curves.push_back(curve);
    }
    m_plot->legend->setVisible(legendWanted && !curves.empty());
    curvesStale = false;
}

void ChartView::applyLook()
{
    // Numbers on the time axis only when every curve counts its points instead of timing them.
    setBottomAxisDateTime(curves.empty() || std::any_of(curves.begin(), curves.end(), [](const Curve &curve) {
                              return curve.series->xIsDateTime();
                          }));
    for (Curve &curve : curves) {
        const QColor colour = colourFromValue(curve.series->colour());
        curve.graph->setPen(QPen(colour, 1));
        curve.graph->setScatterStyle(curve.series->pointMarkers()
                                         ? QCPScatterStyle(QCPScatterStyle::ssCircle, MarkerSize)
                                         : QCPScatterStyle(QCPScatterStyle::ssNone));
        // A value that holds until the next one (a coil) is drawn as steps, not as ramps.
        curve.graph->setLineStyle(curve.series->drawnAsSteps() ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        curve.graph->setName(curve.series->title());
        curve.graph->setVisible(curve.series->visible());
        curve.legendItem->setFont(m_plot->legend->font());
        curve.legendItem->setTextColor(colour);
        curve.legendItem->setChecked(curve.series->visible());
    }
}

void ChartView::syncCurve(Curve &curve)
{
    const ChartSeries &series = *curve.series;
    // A curve in key order is drawn from its own points, which are always current.
    if (series.inKeyOrder()) {
        curve.graph->drawPoints(series.drawingPoints(), series.removedTotal(), series.revision(), series.takeReadSummary());
        curve.sharesPoints = true;
        return;
    }
    if (!curve.sharesPoints && curve.copiedAdded == series.addedTotal() &&
        curve.copiedRemoved == series.removedTotal() && curve.copiedRevision == series.revision())
        return;
    drawSortedCopy(curve);
}

void ChartView::drawSortedCopy(Curve &curve)
{
    const ChartSeries &series = *curve.series;
    const QSharedPointer<QCPGraphDataContainer> points = series.drawingPoints();
    QVector<QCPGraphData> sorted;
    sorted.reserve(points->size());
    // A point whose X is no number has no place on the axis.
    std::copy_if(points->constBegin(), points->constEnd(), std::back_inserter(sorted),
                 [](const QCPGraphData &point) { return !std::isnan(point.key); });
    auto copy = QSharedPointer<QCPGraphDataContainer>::create();
    copy->set(sorted);
    curve.graph->drawPoints(copy, 0, ++curve.copies);
    curve.sharesPoints = false;
    curve.copiedAdded = series.addedTotal();
    curve.copiedRemoved = series.removedTotal();
    curve.copiedRevision = series.revision();
}

void ChartView::updateLegendTexts()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (Curve &curve : curves) {
        const ChartSeries &series = *curve.series;
        // The last value comes after the curve's name, which says whose value it is.
        if (!legendLastValues || series.count() == 0 || series.last().isNull) {
            curve.legendItem->setText(series.title());
            continue;
        }
        const double y = series.last().y;
        QString value = leftDecimals == -1 ? locale.toString(y, 'g', 15)
                                           : locale.toString(y, 'f', std::max(leftDecimals, 0));
        if (std::abs(y) >= ExactIntegerLimit)
            value = exactWholeText(series, value);
        const QString reading = series.unit().isEmpty() ? value : value + QLatin1Char(' ') + series.unit();
        curve.legendItem->setText(series.title().isEmpty() ? reading : series.title() + QLatin1Char(' ') + reading);
    }
}

bool ChartView::showsAnyPoint() const
{
    for (int i = 0; i < m_model->seriesCount(); ++i) {
        const ChartSeries *series = m_model->series(i);
        if (series->visible() && series->count() > 0)
            return true;
    }
    return false;
}

void ChartView::setIdleBottomWindow(double minimum, double maximum)
{
    if (bottomAutomatic && !showsAnyPoint())
        applyRange(false, minimum, maximum);
}

void ChartView::rescaleAutomaticAxes()
{
    if (!showsAnyPoint())
        return;
    applyingRange = true;
    if (leftAutomatic)
        fitValueAxis();
    if (bottomAutomatic)
        m_plot->xAxis->rescale(true);
    applyingRange = false;
}

void ChartView::fitValueAxis()
{
    QCPRange values;
    bool any = false;
    for (const Curve &curve : curves) {
        if (!curve.graph->visible())
            continue;
        bool found = false;
        const QCPRange range = curve.graph->getValueRange(found);
        if (!found)
            continue;
        if (any)
            values.expand(range);
        else
            values = range;
        any = true;
    }
    if (!any)
        return;
    // A flat line lies in the middle, the highest and lowest values off the frame
    // with their labels in view.
    const double span = values.size();
    const double margin = span > 0 ? span * ValueAxisMargin
                                   : std::max(fixedTicker(m_plot)->tickStep(), std::abs(values.upper) * ValueAxisMargin);
    double lower = values.lower - margin;
    double upper = values.upper + margin;
    if (!QCPRange::validRange(lower, upper)) {
        const double room = std::max(std::abs(lower), std::abs(upper)) * ValueAxisMargin;
        lower -= room;
        upper += room;
    }
    if (QCPRange::validRange(lower, upper))
        m_plot->yAxis->setRange(lower, upper);
}

void ChartView::drawPerspective()
{
    perspective->pictureChanged();
}

bool ChartView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_plot || watched == perspective) && event->type() == QEvent::Paint && replotPending)
        scheduleReplot();
    if (watched == m_plot && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                            event->type() == QEvent::MouseButtonDblClick))
        return onPlotMouseEvent(static_cast<QMouseEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void ChartView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (replotPending)
        scheduleReplot();
}
