#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QTransform>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// Shows a chart picture as a chart seen in 3D: the picture is the back wall
// of an open box with a left wall and a floor of the given depth, turned by
// the elevation and rotation angles (degrees, 360 faces the viewer), fitted
// into the widget, scaled by the zoom (percent) and foreshortened by the
// perspective (percent, 0 is a parallel projection).
//
// The picture is as large as the widget. It is drawn only at the resolution
// it is seen at and only the part of it that is in view, and only again when
// it changed or the view needs more detail; each frame maps it and the walls
// onto the box on the GUI thread alone (TexturedQuad) and repaints only the
// area the box covered and covers, straight into the pixels the widget is
// painted on where they are a plain image.
class PerspectiveView : public QWidget {
    Q_OBJECT
public:
    // Draws the picture, `size` logical pixels, into `target` through `placement`
    // (which scales and crops it to the part needed). `target` holds the chart's
    // colour (setBackground) before.
    using PictureRenderer = std::function<void(QImage &target, const QTransform &placement, const QSize &size)>;

    explicit PerspectiveView(QWidget *parent = nullptr);

    void setPictureRenderer(PictureRenderer renderer);
    // The picture changed: it is drawn again before the next frame.
    void pictureChanged();
    void setView(double elevation, double rotation, double zoom, double perspective);
    void setDepth(double percent);
    // The chart's colour: it gives the walls theirs, and the surround unless one is set.
    void setBackground(const QColor &colour);
    // What is drawn around the box, in this widget's coordinates; Qt::NoBrush is
    // the chart's colour, darkened. A transparent one lets the parent show through.
    void setSurround(const QBrush &brush);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The box's corners in device pixels: 0-3 the front opening, 4-7 the back
    // wall carrying the picture, each group clockwise from the top left.
    struct Box {
        std::array<QPointF, 8> corners;
        std::array<double, 8> distance{}; // from the viewer, for drawing the far faces first
        QRect bounds;                     // device pixels, within the widget
    };
    struct Corner {
        QPointF screen;
        double distance = 0;
    };
    // One face of the box ready to go on the frame: its quad in device pixels and its texels.
    struct FacePaint {
        QPolygonF quad;
        QTransform toTexel;
        const QImage *texture = nullptr;
        bool isWall = false;
    };
    // Where a frame is composed: device pixels of this widget at `offset` in `image`.
    struct Canvas {
        QImage *image = nullptr;
        QPoint offset;
    };
    std::optional<Box> box() const;
    Corner project(double x, double y, double z, double eye) const;
    void updateBox();
    QRect logicalRect(const QRect &deviceRect) const;
    QColor wallColour() const;
    QBrush surroundBrush() const;
    void surroundChanged();
    std::vector<FacePaint> facesToPaint(const Box &box, const QRect &area);
    std::optional<FacePaint> pictureFace(const Box &box, const QRect &area);
    std::optional<FacePaint> wallFace(const Box &box, const std::array<int, 4> &corners) const;
    std::optional<Canvas> backingCanvas(QPainter &painter) const;
    void putSurround(const Canvas &canvas, const QRect &area, const std::vector<FacePaint> &faces) const;
    void drawWallLines(QPainter &painter, const QPolygonF &quad) const;
    void renderPicture(double scale, const QRectF &part);

    PictureRenderer renderer;
    bool pictureStale = true;
    std::vector<uint32_t> pictureBuffer;
    QImage picture; // the part `picturePart` of the logical picture at `pictureScale`, in pictureBuffer
    QRectF picturePart;
    double pictureScale = 0;
    QSize pictureSize; // the logical size it was drawn for
    QImage surroundPixels; // the surround, drawn once per size
    std::vector<uint32_t> surroundRows; // its one colour per row, where every row has one: filled, not copied
    QImage frame; // where a frame is composed when it cannot be composed where the widget is painted
    QImage wallShade;  // the walls' shading from the opening (top row) to the back (bottom row)
    QRect shownBounds; // logical pixels the last frame covered
    QColor background = Qt::black;
    QBrush surround;
    double elevation = 345;
    double rotation = 345;
    double zoom = 100;
    double perspective = 15;
    double depth = 15;
};
