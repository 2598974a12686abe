#pragma once

#include "TChartModel.h"
#include "TZoomWindow.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <vector>

class QCustomPlot;
class QCPGraph;
class QMouseEvent;
class QStackedLayout;
class TCheckLegendItem;
class TPerspectiveView;

// A chart drawing a TChartModel with QCustomPlot: date-time bottom axis (X in
// days), value left axis, a legend with a check box per curve, rectangle zoom
// with the mouse and an optional perspective ("3D") look. Model changes are
// coalesced into at most one redraw per ~33 ms, and a chart that cannot be
// seen (hidden, or covered by a sibling) waits until it is exposed.
class TChartView : public QWidget {
    Q_OBJECT
public:
    // Qt date-time formats of the bottom axis.
    static const QString kTimeFormat;     // "hh:mm:ss"
    static const QString kDateTimeFormat; // time above date, with milliseconds

    // Draws `model` (not owned) or, without one, a model of its own.
    explicit TChartView(TChartModel *model = nullptr, QWidget *parent = nullptr);
    ~TChartView() override;

    TChartModel *Model() const { return model; }
    QCustomPlot *Plot() const { return plot; }
    // The plot's curve of a model series (nullptr until the next redraw adds it).
    QCPGraph *GraphOf(const TChartSeries *series) const;

    void SetBackgroundColour(const QColor &colour);
    void SetAxisColour(const QColor &colour);
    void SetGridColour(const QColor &colour);
    // Axis labels, tick texts, the axis title and the zoom rectangle.
    void SetLabelColour(const QColor &colour);
    // Fixed decimals for the left-axis labels; negative: general format.
    void SetLeftAxisDecimals(int decimals);
    // The smallest step between left-axis ticks; multiples are used when labels would crowd.
    void SetLeftAxisIncrement(double increment);
    void SetLeftAxisTitle(const QString &title);
    void SetBottomAxisDateTimeFormat(const QString &format);
    QString BottomAxisDateTimeFormat() const;

    // Zoom. Setting a window on an axis switches its automatic scaling off;
    // FitBest switches both on again. Bottom values are days.
    TZoomWindow ZoomWindow() const;
    void SetZoomWindow(const TZoomWindow &window);
    void SetLeftAxisWindow(double minimum, double maximum);
    void SetBottomAxisWindow(double minimum, double maximum);
    // Above 100 a closer view (the range divided by percent/100), below 100 a wider one.
    void ZoomPercent(double percent);
    void FitBest();
    bool LeftAxisAutomatic() const { return leftAutomatic; }
    bool BottomAxisAutomatic() const { return bottomAutomatic; }

    // Legend entries show each curve's last value instead of its title.
    void SetLegendLastValues(bool lastValues);
    void SetLegendVisible(bool visible);
    // Check box of a curve's legend entry in view coordinates (empty when it has none).
    QRect LegendCheckBoxRect(int seriesIndex) const;
    QString LegendText(int seriesIndex) const;

    // Perspective look; angles in degrees as the chart pack counts them
    // (360 = facing), zoom and perspective in percent.
    void Set3D(bool on);
    bool Is3D() const { return threeD; }
    void SetView3D(double elevation, double rotation, double zoom);
    void SetPerspective3D(double percent);
    void SetDepth3D(double percent);
    // The colour around the 3D box; a transparent one shows what lies behind the chart.
    void SetSurroundColour3D(const QColor &colour);
    double Elevation3D() const { return elevation; }
    double Rotation3D() const { return rotation; }
    double Zoom3D() const { return zoom3D; }

    void ScheduleReplot();
    // Copies what changed into the plot and redraws at once.
    void ReplotNow();
    int ReplotCount() const { return replotCount; }

signals:
    // Before each redraw, after the curves took the model's points.
    void AboutToDraw();
    void AfterDraw();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Curve {
        TChartSeries *series = nullptr;
        QCPGraph *graph = nullptr;
        TCheckLegendItem *legendItem = nullptr;
        uint64_t syncedAdded = 0;
        uint64_t syncedRemoved = 0;
        uint64_t syncedRevision = 0;
        bool synced = false;
    };

    void SetUpPlot();
    void RebuildCurves();
    void ApplyLook();
    void SyncCurve(Curve &curve);
    void RefillCurve(Curve &curve);
    void UpdateLegendTexts();
    void RescaleAutomaticAxes();
    void ApplyRange(bool leftAxis, double minimum, double maximum);
    void OnReplotTimer();
    bool CanBeSeen() const;
    bool OnPlotMouseEvent(QMouseEvent *event);
    void OnAxisRangeChanged(bool leftAxis);
    void DrawPerspective();

    TChartModel *model = nullptr;
    QStackedLayout *stack = nullptr;
    QCustomPlot *plot = nullptr;
    TPerspectiveView *perspective = nullptr;
    std::vector<Curve> curves;
    bool curvesStale = true;
    QTimer replotTimer;
    bool replotPending = false;
    int replotCount = 0;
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
    double zoom3D = 100;
    double perspectivePercent = 15;
};
