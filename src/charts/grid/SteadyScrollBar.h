#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that paints again after a change of its range only when that
// changes what it shows. A value grid's rows grow with nearly every redraw of its
// chart; once the handle is at its smallest, more rows below leave the bar looking
// the same, and repainting it (and what lies behind it) each time was wasted.
class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a range change can alter in the picture: the handle, and whether the
    // ends are reached (styles draw the arrows of a reached end disabled).
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look currentLook() const;

    Look painted;
    bool paintedOnce = false;
};
