#pragma once

#include <qcustomplot.h>

// The plot of a ChartView, set up to be put on the screen cheaply many times a
// second. While its background is opaque and no layer has a buffer of its own,
// redraw() lays it out and the next paint draws it straight onto the widget,
// over one fill of that background: no paint buffer to clear, and none to copy
// onto the widget. Otherwise it goes through QCustomPlot's buffers, the bottom one
// filled with the opaque background (so showing it is a plain copy rather than a
// blend). The overlay layer (the zoom rectangle) gets a buffer of its own only
// while a rectangle is dragged, instead of an empty full-size buffer cleared and
// blended at every redraw. An axis rectangle filled with that same opaque
// background is not filled again over it.
class ChartPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit ChartPlot(QWidget *parent = nullptr);

    QBrush backgroundBrush() const { return mBackgroundBrush; }

    // Lays the plot out now and has it shown at the next paint (QCustomPlot's
    // replot with a queued refresh, without the buffers when they are not needed).
    void redraw();
    // How long the last paint took to draw the plot onto the widget, in ms.
    double lastPaintMs() const { return paintMs; }
    // QCustomPlot's toPainter onto a device that holds the plot's background
    // already: the background is not filled again.
    void toPainterOverBackground(QCPPainter *painter, int width, int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateLayout() override;

private:
    // The background fills the bottom buffer, which covers the whole widget.
    bool backgroundInBuffer() const;
    // The plot can be drawn onto the widget: see above.
    bool drawsOnWidget() const;
    void drawOnWidget();
    // Around a drawing: an axis rectangle whose fill would repeat the background
    // goes without it, and gets it back afterwards (its settings stay as they were).
    void leaveOutRepeatedFill();
    void restoreFill();

    QCPAxisRect *unfilledAxisRect = nullptr;
    // redraw() laid the plot out for the paint to come, and nothing else has since.
    bool laidOutForPaint = false;
    bool paintingOnWidget = false;
    double paintMs = 0;
};
