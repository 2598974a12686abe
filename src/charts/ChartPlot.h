#pragma once

#include <qcustomplot.h>

// The plot of a ChartView, set up to be put on the screen cheaply many times a
// second: the bottom paint buffer starts each redraw filled with the plot's own
// background when that is opaque, so showing it is a plain copy rather than a
// blend; and the overlay layer (the zoom rectangle) gets a buffer of its own only
// while a rectangle is dragged, instead of an empty full-size buffer cleared and
// blended at every redraw. Putting it on the screen then needs no fill of the
// background either. An axis rectangle filled with that same opaque background is
// not filled again over it.
class ChartPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit ChartPlot(QWidget *parent = nullptr);

    QBrush backgroundBrush() const { return mBackgroundBrush; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The background fills the bottom buffer, which covers the whole widget.
    bool backgroundInBuffer() const;
    // Around a redraw: an axis rectangle whose fill would repeat the background
    // goes without it, and gets it back afterwards (its settings stay as they were).
    void leaveOutRepeatedFill();
    void restoreFill();

    QCPAxisRect *unfilledAxisRect = nullptr;
};
