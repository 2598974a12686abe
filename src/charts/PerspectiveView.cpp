#include "PerspectiveView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Grid lines drawn across the walls, so they read as the walls of a chart.
constexpr int WallGridLines = 5;

struct Face {
    std::array<int, 4> corners{}; // indexes into the projected corners
    bool isPicture = false;
    bool isFloor = false;
    double distance = 0;
};

} // namespace

PerspectiveView::PerspectiveView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PerspectiveView::setPicture(const QPixmap &newPicture)
{
    picture = newPicture;
    update();
}

void PerspectiveView::setView(double newElevation, double newRotation, double newZoom, double newPerspective)
{
    elevation = newElevation;
    rotation = newRotation;
    zoom = newZoom;
    perspective = newPerspective;
    update();
}

void PerspectiveView::setDepth(double percent)
{
    depth = percent;
    update();
}

void PerspectiveView::setBackground(const QColor &colour)
{
    background = colour;
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

PerspectiveView::Corner PerspectiveView::project(double x, double y, double z, const QSizeF &size) const
{
    constexpr double Degree = std::numbers::pi / 180.0;
    const double turn = (rotation - 360.0) * Degree;
    const double tilt = (elevation - 360.0) * Degree;
    // Turn about the vertical axis, then tilt about the horizontal one; below 360
    // the depth runs up and to the right, the box seen from above and the left.
    const double x1 = x * std::cos(turn) - z * std::sin(turn);
    const double z1 = x * std::sin(turn) + z * std::cos(turn);
    const double y2 = y * std::cos(tilt) + z1 * std::sin(tilt);
    const double z2 = -y * std::sin(tilt) + z1 * std::cos(tilt);
    double scale = 1;
    if (perspective > 0) {
        // Stronger perspective brings the eye closer; never inside the box.
        const double extent = std::max(size.width(), size.height());
        const double eye = std::max(extent * 150.0 / perspective, extent * 1.2);
        scale = eye / (eye + z2);
    }
    return Corner{QPointF(x1 * scale, y2 * scale), z2};
}

QColor PerspectiveView::wallColour() const
{
    // On a dark chart the walls take the sea-green of the back wall's gradient.
    if (background.alpha() < 255 || background.lightness() < 64)
        return QColor(64, 128, 128).darker(230);
    return background.darker(115);
}

void PerspectiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (background.alpha() == 255)
        painter.fillRect(rect(), background.darker(160));
    if (picture.isNull())
        return;
    const QSizeF size = picture.deviceIndependentSize();
    const double w = size.width() / 2.0;
    const double h = size.height() / 2.0;
    const double d = std::min(size.width(), size.height()) * std::max(depth, 0.0) / 100.0;

    // Corners 0-3 the front opening, 4-7 the back wall carrying the picture;
    // each group clockwise from the top left.
    const std::array<std::array<double, 3>, 8> box{{{-w, -h, 0},
                                                    {w, -h, 0},
                                                    {w, h, 0},
                                                    {-w, h, 0},
                                                    {-w, -h, d},
                                                    {w, -h, d},
                                                    {w, h, d},
                                                    {-w, h, d}}};
    std::array<Corner, 8> corners;
    for (std::size_t i = 0; i < box.size(); ++i)
        corners[i] = project(box[i][0], box[i][1], box[i][2], size);

    // Turned, the box may reach past the widget: fit it in and centre it, then apply the zoom.
    QPolygonF outline;
    for (const Corner &corner : corners)
        outline << corner.screen;
    const QRectF bounds = outline.boundingRect();
    QTransform place;
    if (bounds.width() > 0 && bounds.height() > 0) {
        constexpr double Margin = 0.95;
        const double fit = std::min(width() * Margin / bounds.width(), height() * Margin / bounds.height()) *
                           std::max(zoom, 0.0) / 100.0;
        place.translate(width() / 2.0, height() / 2.0);
        place.scale(fit, fit);
        place.translate(-bounds.center().x(), -bounds.center().y());
    }
    auto polygon = [&](const std::array<int, 4> &indexes) {
        QPolygonF result;
        for (int i : indexes)
            result << place.map(corners[i].screen);
        return result;
    };

    std::vector<Face> faces{{{4, 5, 6, 7}, true, false, 0}, {{0, 4, 7, 3}, false, false, 0},
                            {{3, 2, 6, 7}, false, true, 0}};
    for (Face &face : faces)
        for (int i : face.corners)
            face.distance += corners[i].distance / 4.0;
    std::sort(faces.begin(), faces.end(), [](const Face &a, const Face &b) { return a.distance > b.distance; });

    painter.setRenderHint(QPainter::Antialiasing);
    const QColor wall = wallColour();
    for (const Face &face : faces) {
        const QPolygonF shape = polygon(face.corners);
        if (face.isPicture) {
            QTransform toFace;
            const QPolygonF source({QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                                    QPointF(0, size.height())});
            if (!QTransform::quadToQuad(source, shape, toFace))
                continue;
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(toFace, true);
            painter.drawPixmap(QPointF(0, 0), picture);
            painter.restore();
            continue;
        }
        // Lighter at the opening, darker towards the back wall.
        const QPointF opening = (shape[0] + shape[face.isFloor ? 1 : 3]) / 2.0;
        const QPointF back = (shape[face.isFloor ? 2 : 1] + shape[face.isFloor ? 3 : 2]) / 2.0;
        QLinearGradient shade(opening, back);
        shade.setColorAt(0, wall.lighter(150));
        shade.setColorAt(1, wall);
        painter.setPen(QPen(wall.lighter(220), 1));
        painter.setBrush(shade);
        painter.drawPolygon(shape);
        // Lines along the depth, evenly across the wall.
        painter.setPen(QPen(wall.lighter(180), 1));
        const QPointF a = shape[0], b = shape[face.isFloor ? 1 : 3];
        const QPointF c = shape[face.isFloor ? 3 : 1], e = shape[2];
        for (int i = 1; i < WallGridLines; ++i) {
            const double t = double(i) / WallGridLines;
            painter.drawLine(a + (b - a) * t, c + (e - c) * t);
        }
    }
}
