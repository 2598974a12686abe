#pragma once

#include <QColor>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

// Shows a rendered chart as a slab seen in perspective: the picture is the
// front face, turned by the elevation and rotation angles (degrees, 360 faces
// the viewer), fitted into the widget, scaled by the zoom (percent) and
// foreshortened by the perspective (percent, 0 is a parallel projection).
class TPerspectiveView : public QWidget {
    Q_OBJECT
public:
    explicit TPerspectiveView(QWidget *parent = nullptr);

    void SetPicture(const QPixmap &picture);
    void SetView(double elevation, double rotation, double zoom, double perspective);
    void SetDepth(double percent);
    void SetBackground(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the corners of the picture land (top-left, top-right,
    // bottom-right, bottom-left), before fitting into the widget.
    QPolygonF FrontFace(const QSizeF &size) const;
    QPointF Project(double x, double y, double z, const QSizeF &size) const;

    QPixmap picture;
    QColor background = Qt::black;
    double elevation = 345;
    double rotation = 345;
    double zoom = 100;
    double perspective = 15;
    double depth = 15;
};
