#pragma once

#include <QColor>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

// Shows a rendered chart as a chart seen in 3D: the picture is the back wall
// of an open box with a left wall and a floor of the given depth, turned by
// the elevation and rotation angles (degrees, 360 faces the viewer), fitted
// into the widget, scaled by the zoom (percent) and foreshortened by the
// perspective (percent, 0 is a parallel projection).
class PerspectiveView : public QWidget {
    Q_OBJECT
public:
    explicit PerspectiveView(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    void setView(double elevation, double rotation, double zoom, double perspective);
    void setDepth(double percent);
    // The colour around the box; a transparent one lets the parent show through.
    void setBackground(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Corner {
        QPointF screen;
        double distance = 0; // from the viewer, for drawing the far faces first
    };
    Corner project(double x, double y, double z, const QSizeF &size) const;
    QColor wallColour() const;

    QPixmap picture;
    QColor background = Qt::black;
    double elevation = 345;
    double rotation = 345;
    double zoom = 100;
    double perspective = 15;
    double depth = 15;
};
