#include "TPerspectiveView.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

TPerspectiveView::TPerspectiveView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPerspectiveView::SetPicture(const QPixmap &newPicture)
{
    picture = newPicture;
    update();
}

void TPerspectiveView::SetView(double newElevation, double newRotation, double newZoom, double newPerspective)
{
    elevation = newElevation;
    rotation = newRotation;
    zoom = newZoom;
    perspective = newPerspective;
    update();
}

void TPerspectiveView::SetDepth(double percent)
{
    depth = percent;
    update();
}

void TPerspectiveView::SetBackground(const QColor &colour)
{
    background = colour;
    update();
}

QPointF TPerspectiveView::Project(double x, double y, double z, const QSizeF &size) const
{
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double turn = (rotation - 360.0) * kDegree;
    const double tilt = (elevation - 360.0) * kDegree;
    // Turn about the vertical axis, then tilt about the horizontal one.
    const double x1 = x * std::cos(turn) + z * std::sin(turn);
    const double z1 = -x * std::sin(turn) + z * std::cos(turn);
    const double y2 = y * std::cos(tilt) - z1 * std::sin(tilt);
    const double z2 = y * std::sin(tilt) + z1 * std::cos(tilt);
    double scale = 1;
    if (perspective > 0) {
        // Stronger perspective brings the eye closer; never inside the slab.
        const double extent = std::max(size.width(), size.height());
        const double eye = std::max(extent * 150.0 / perspective, extent * 1.2);
        scale *= eye / (eye + z2);
    }
    return QPointF(width() / 2.0 + x1 * scale, height() / 2.0 + y2 * scale);
}

QPolygonF TPerspectiveView::FrontFace(const QSizeF &size) const
{
    const double w = size.width() / 2.0;
    const double h = size.height() / 2.0;
    return QPolygonF({Project(-w, -h, 0, size), Project(w, -h, 0, size), Project(w, h, 0, size), Project(-w, h, 0, size)});
}

void TPerspectiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background.darker(160));
    if (picture.isNull())
        return;
    const QSizeF size = picture.deviceIndependentSize();
    const double w = size.width() / 2.0;
    const double h = size.height() / 2.0;
    const double d = std::min(size.width(), size.height()) * std::max(depth, 0.0) / 100.0;
    QPolygonF front = FrontFace(size);
    QPolygonF back({Project(-w, -h, d, size), Project(w, -h, d, size), Project(w, h, d, size), Project(-w, h, d, size)});

    // Turned, the slab may reach past the widget: fit it in and centre it, then apply the zoom.
    const QRectF bounds = front.boundingRect().united(back.boundingRect());
    if (bounds.width() > 0 && bounds.height() > 0) {
        constexpr double kMargin = 0.95;
        const double fit = std::min(width() * kMargin / bounds.width(), height() * kMargin / bounds.height()) *
                           std::max(zoom, 0.0) / 100.0;
        QTransform place;
        place.translate(width() / 2.0, height() / 2.0);
        place.scale(fit, fit);
        place.translate(-bounds.center().x(), -bounds.center().y());
        front = place.map(front);
        back = place.map(back);
    }

    const bool dark = background.lightness() < 64;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(dark ? QColor(128, 128, 128) : background.darker(200), 1));
    painter.setBrush(dark ? QColor(48, 48, 48) : background.darker(130));
    painter.drawPolygon(back);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        painter.drawPolygon(QPolygonF({front[i], front[j], back[j], back[i]}));
    }

    QTransform toFace;
    const QPolygonF source({QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                            QPointF(0, size.height())});
    if (!QTransform::quadToQuad(source, front, toFace))
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(toFace);
    painter.drawPixmap(QPointF(0, 0), picture);
}
