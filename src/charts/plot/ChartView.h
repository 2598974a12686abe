#pragma once

#include "charts/model/ChartModel.h"
#include "charts/model/ZoomWindow.h"

#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class ChartPlot;
class QCustomPlot;
class QCPAxisTicker;
class QCPAxisTickerDateTime;
class QCPGraph;
class QMouseEvent;
class QStackedLayout;
class CheckLegendItem;
class PerspectiveView;
class SummaryGraph;

// A chart drawing a ChartModel with QCustomPlot: date-time bottom axis (X in
// days; plain numbers when no curve has timed X values), value left axis, a legend with a check box per curve, rectangle zoom
// with the mouse and an optional perspective ("3D") look. Model changes are
// coalesced: the changes of one batch make one redraw, redraws start at least
// 25 ms apart, and a chart that cannot be seen (hidden, or covered by a sibling)
// waits until it is exposed.
class ChartView : public QWidget {
    Q_OBJECT
public:
    // Qt date-time formats of the bottom axis.
    static const QString TimeFormat;     // "hh:mm:ss"
    static const QString DateTimeFormat; // time above date, with milliseconds

    // Draws `model` (not owned) or, without one, a model of its own.
    explicit ChartView(ChartModel *model = nullptr, QWidget *parent = nullptr);
    ~ChartView() override;

    ChartModel *model() const { return m_model; }
    QCustomPlot *plot() const;
    // The plot's curve of a model series (nullptr until the next redraw adds it).
    QCPGraph *graphOf(const ChartSeries *series) const;

    void setBackgroundColour(const QColor &colour);
    void setAxisColour(const QColor &colour);
    void setGridColour(const QColor &colour);
    // Solid at start; the colour keeps the style it is given later.
    void setGridStyle(Qt::PenStyle style);
    // Axis labels, tick texts, the axis title and the zoom rectangle.
    void setLabelColour(const QColor &colour);
    // The value-axis format "#,#": whole numbers with the locale's digit groups.
    static constexpr int GroupedWholeNumbers = -2;
    // Fixed decimals for the left-axis labels; GroupedWholeNumbers; otherwise
    // negative: general format.
    void setLeftAxisDecimals(int decimals);
    int leftAxisDecimals() const { return leftDecimals; }
    // The smallest step between left-axis ticks; multiples are used when labels would crowd.
    void setLeftAxisIncrement(double increment);
    void setLeftAxisTitle(const QString &title);
    QString leftAxisTitle() const;
    void setBottomAxisDateTimeFormat(const QString &format);
    QString bottomAxisDateTimeFormat() const;

    // Zoom. Setting a window on an axis switches its automatic scaling off;
    // fitBest switches both on again. Bottom values are X values (days).
    ZoomWindow zoomWindow() const;
    void setZoomWindow(const ZoomWindow &window);
    void setLeftAxisWindow(double minimum, double maximum);
    void setBottomAxisWindow(double minimum, double maximum);
    // Above 100 a closer view (the range divided by percent/100), below 100 a wider one.
    void zoomPercent(double percent);
    void fitBest();
    // An automatic bottom axis with no point to scale to shows this window instead
    // of the plot's default (days 0 to 5, the last days of 1899); its scaling stays
    // automatic. Ignored while a point is shown or the axis has a window of its own.
    void setIdleBottomWindow(double minimum, double maximum);
    bool leftAxisAutomatic() const { return leftAutomatic; }
    bool bottomAxisAutomatic() const { return bottomAutomatic; }

    // Legend entries show each curve's last value after its title.
    void setLegendLastValues(bool lastValues);
    void setLegendVisible(bool visible);
    // What setLegendVisible asked for (an empty chart shows no legend either way).
    bool legendShown() const { return legendWanted; }
    // Check box of a curve's legend entry in view coordinates (empty when it has none).
    QRect legendCheckBoxRect(int seriesIndex) const;
    QString legendText(int seriesIndex) const;

    // Perspective look; angles in degrees with 360 facing the viewer, zoom and
    // perspective in percent.
    void set3D(bool on);
    bool is3D() const { return threeD; }
    void setView3D(double elevation, double rotation, double zoom);
    void setPerspective3D(double percent);
    void setDepth3D(double percent);
    // What is drawn around the 3D box, in the chart's coordinates (a gradient can
    // go on with the one behind the chart); a transparent brush shows what lies behind.
    void setSurround3D(const QBrush &brush);
    // The chart in its perspective look at `size`, as the 3D view shows it.
    QImage perspectivePicture(QSize size);
    double elevation3D() const { return elevation; }
    double zoom3D() const { return m_zoom3D; }

    void scheduleReplot();
    // Copies what changed into the plot and redraws at once.
    void replotNow();
    int replotCount() const { return m_replotCount; }

signals:
    // Before each redraw, after the curves took the model's points.
    void aboutToDraw();
    void afterDraw();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Curve {
        ChartSeries *series = nullptr;
        SummaryGraph *graph = nullptr;
        CheckLegendItem *legendItem = nullptr;
        // The graph draws the series' own points; otherwise a sorted copy made at these counts.
        bool sharesPoints = false;
        uint64_t copiedAdded = 0;
        uint64_t copiedRemoved = 0;
        uint64_t copiedRevision = 0;
        // Counts the sorted copies drawn, so that the summary of each is made afresh.
        uint64_t copies = 0;
    };

    void setUpPlot();
    void setBottomAxisDateTime(bool dateTime);
    void rebuildCurves();
    void applyLook();
    void syncCurve(Curve &curve);
    void drawSortedCopy(Curve &curve);
    void updateLegendTexts();
    void rescaleAutomaticAxes();
    bool showsAnyPoint() const;
    void fitValueAxis();
    void applyRange(bool leftAxis, double minimum, double maximum);
    void onReplotTimer();
    bool canBeSeen() const;
    bool onPlotMouseEvent(QMouseEvent *event);
    void onAxisRangeChanged(bool leftAxis);
    void drawPerspective();
    void drawPlotPicture(QImage &target, const QTransform &placement, const QSize &size);

    ChartModel *m_model = nullptr;
    QStackedLayout *stack = nullptr;
    ChartPlot *m_plot = nullptr;
    PerspectiveView *perspective = nullptr;
    std::vector<Curve> curves;
    bool curvesStale = true;
    QTimer replotTimer;
    QElapsedTimer lastDraw;
    int replotGapMs = 0;
    bool replotPending = false;
    int m_replotCount = 0;
    QSharedPointer<QCPAxisTickerDateTime> timeTicker;
    QSharedPointer<QCPAxisTicker> numberTicker;
    // The bottom axis shows date-times (X in days) unless every curve has plain numbers as X.
    bool bottomDateTime = true;
    Qt::PenStyle gridStyle = Qt::SolidLine;
    bool leftAutomatic = true;
    bool bottomAutomatic = true;
    bool applyingRange = false;
    bool legendLastValues = false;
    bool legendWanted = true;
    bool drawing = false;
    bool legendPressed = false;
    int leftDecimals = -1;
    bool threeD = false;
    double elevation = 345;
    double rotation = 345;
    double m_zoom3D = 100;
    double perspectivePercent = 15;
    double depthPercent = 15;
    QBrush surroundBrush;
};
