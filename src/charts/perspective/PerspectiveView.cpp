#include "charts/perspective/PerspectiveView.h"

#include "charts/perspective/FillPixels.h"
#include "charts/perspective/TexturedQuad.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// Grid lines drawn across the walls, so they read as the walls of a chart.
constexpr int WallGridLines = 5;
// Rows of the walls' shading; steps this fine do not show.
constexpr int ShadeSteps = 256;
// The picture is drawn at the detail it is seen at, within these bounds
// (device pixels per picture pixel); above the upper one it is magnified.
constexpr double SmallestPictureScale = 1.0 / 32;
constexpr double LargestPictureScale = 2.0;
// A picture drawn at a detail within this factor of the one needed is kept.
constexpr double PictureScaleTolerance = 1.15;

struct Face {
    std::array<int, 4> corners{};
    bool isPicture = false;
    double distance = 0;
};

double length(const QPointF &vector)
{
    return std::hypot(vector.x(), vector.y());
}

QPolygonF quadOf(const std::array<QPointF, 8> &corners, const std::array<int, 4> &indexes)
{
    QPolygonF quad;
    for (int i : indexes)
        quad << corners[std::size_t(i)];
    return quad;
}

// Each row's one colour, when every row has a single one (a top-to-bottom gradient); else nothing.
std::vector<uint32_t> uniformRows(const QImage &image)
{
    std::vector<uint32_t> colours;
    colours.reserve(std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [row](uint32_t pixel) { return pixel != row[0]; }))
            return {};
        colours.push_back(image.width() > 0 ? row[0] : 0);
    }
    return colours;
}

QPolygonF rectangleCorners(const QSizeF &size)
{
    return QPolygonF({QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                      QPointF(0, size.height())});
}

} // namespace

PerspectiveView::PerspectiveView(QWidget *parent) : QWidget(parent)
{
    setBackground(background);
}

void PerspectiveView::setPictureRenderer(PictureRenderer newRenderer)
{
    renderer = std::move(newRenderer);
    pictureChanged();
}

void PerspectiveView::pictureChanged()
{
    pictureStale = true;
    updateBox();
}

void PerspectiveView::setView(double newElevation, double newRotation, double newZoom, double newPerspective)
{
    elevation = newElevation;
    rotation = newRotation;
    zoom = newZoom;
    perspective = newPerspective;
    updateBox();
}

void PerspectiveView::setDepth(double percent)
{
    depth = percent;
    updateBox();
}

void PerspectiveView::setBackground(const QColor &colour)
{
    background = colour;
    const QColor wall = wallColour();
    const QColor opening = wall.lighter(150);
    wallShade = QImage(1, ShadeSteps, QImage::Format_RGB32);
    for (int row = 0; row < ShadeSteps; ++row) {
        const double t = double(row) / (ShadeSteps - 1);
        wallShade.setPixel(0, row,
                           qRgb(int(std::lround(opening.red() + (wall.red() - opening.red()) * t)),
                                int(std::lround(opening.green() + (wall.green() - opening.green()) * t)),
                                int(std::lround(opening.blue() + (wall.blue() - opening.blue()) * t))));
    }
    surroundChanged();
}

void PerspectiveView::setSurround(const QBrush &brush)
{
    surround = brush;
    surroundChanged();
}

QBrush PerspectiveView::surroundBrush() const
{
    if (surround.style() != Qt::NoBrush)
        return surround;
    return background.alpha() == 255 ? QBrush(background.darker(160)) : QBrush(Qt::transparent);
}

void PerspectiveView::surroundChanged()
{
    setAttribute(Qt::WA_OpaquePaintEvent, surroundBrush().isOpaque());
    surroundPixels = QImage();
    update();
}

void PerspectiveView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    surroundPixels = QImage();
}

PerspectiveView::Corner PerspectiveView::project(double x, double y, double z, double eye) const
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
    const double scale = eye > 0 ? eye / (eye + z2) : 1.0;
    return Corner{QPointF(x1 * scale, y2 * scale), z2};
}

std::optional<PerspectiveView::Box> PerspectiveView::box() const
{
    if (width() <= 0 || height() <= 0)
        return std::nullopt;
    const double w = width() / 2.0;
    const double h = height() / 2.0;
    const double d = std::min(width(), height()) * std::max(depth, 0.0) / 100.0;
    // Stronger perspective brings the eye closer; never inside the box.
    const double extent = std::max(width(), height());
    const double eye = perspective > 0 ? std::max(extent * 150.0 / perspective, extent * 1.2) : 0.0;

    const std::array<std::array<double, 3>, 8> corners{{{-w, -h, 0},
                                                        {w, -h, 0},
                                                        {w, h, 0},
                                                        {-w, h, 0},
                                                        {-w, -h, d},
                                                        {w, -h, d},
                                                        {w, h, d},
                                                        {-w, h, d}}};
    Box result;
    QPolygonF outline;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Corner corner = project(corners[i][0], corners[i][1], corners[i][2], eye);
        result.corners[i] = corner.screen;
        result.distance[i] = corner.distance;
        outline << corner.screen;
    }

    // Turned, the box may reach past the widget: fit it in and centre it, then apply the zoom.
    const QRectF bounds = outline.boundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return std::nullopt;
    constexpr double Margin = 0.95;
    const double fit =
        std::min(width() * Margin / bounds.width(), height() * Margin / bounds.height()) * std::max(zoom, 0.0) / 100.0;
    const double ratio = devicePixelRatioF();
    QTransform place;
    place.scale(ratio, ratio);
    place.translate(width() / 2.0, height() / 2.0);
    place.scale(fit, fit);
    place.translate(-bounds.center().x(), -bounds.center().y());
    for (QPointF &corner : result.corners)
        corner = place.map(corner);
    const QRect device(QPoint(0, 0), (QSizeF(size()) * ratio).toSize());
    // One pixel more on each side for the antialiased edges.
    result.bounds = place.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(device);
    return result;
}

QRect PerspectiveView::logicalRect(const QRect &deviceRect) const
{
    const double ratio = devicePixelRatioF();
    return QRectF(QPointF(deviceRect.topLeft()) / ratio, QSizeF(deviceRect.size()) / ratio).toAlignedRect();
}

void PerspectiveView::updateBox()
{
    // Only what the box covered and covers changes. One rectangle around both keeps
    // the clip simple, so the frame goes onto the widget as a plain copy.
    QRect changed = shownBounds;
    if (const std::optional<Box> shape = box())
        changed |= logicalRect(shape->bounds);
    update(changed);
}

QColor PerspectiveView::wallColour() const
{
    // On a dark chart the walls take the sea-green of the back wall's gradient.
    if (background.alpha() < 255 || background.lightness() < 64)
        return QColor(64, 128, 128).darker(230);
    return background.darker(115);
}

void PerspectiveView::paintEvent(QPaintEvent *event)
{
    const double ratio = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (surroundPixels.size() != deviceSize) {
        // Drawn once per size: each frame copies it, then draws the box over it.
        const QBrush brush = surroundBrush();
        surroundPixels = QImage(deviceSize, brush.isOpaque() ? QImage::Format_RGB32
                                                             : QImage::Format_ARGB32_Premultiplied);
        surroundPixels.fill(Qt::transparent);
        QPainter surroundPainter(&surroundPixels);
        surroundPainter.scale(ratio, ratio);
        surroundPainter.fillRect(rect(), brush);
        surroundPainter.end();
        surroundRows = uniformRows(surroundPixels);
        frame = QImage();
    }
    const QRect exposed =
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio).toAlignedRect()
            .intersected(surroundPixels.rect());
    if (exposed.isEmpty())
        return;

    const std::optional<Box> shape = renderer ? box() : std::nullopt;
    shownBounds = shape ? logicalRect(shape->bounds) : QRect();
    const QRect area = shape ? shape->bounds.intersected(exposed) : QRect();
    const std::vector<FacePaint> faces = area.isEmpty() ? std::vector<FacePaint>() : facesToPaint(*shape, area);

    QPainter painter(this);
    const std::optional<Canvas> backing = backingCanvas(painter);
    // Composed where the widget is painted, only the parts it may paint change.
    QRegion parts(exposed);
    if (backing && !painter.paintEngine()->systemClip().isEmpty())
        parts &= painter.paintEngine()->systemClip().translated(-backing->offset);
    if (!backing && frame.size() != deviceSize)
        frame = QImage(deviceSize, surroundPixels.format());
    const Canvas canvas = backing ? *backing : Canvas{&frame, QPoint(0, 0)};
    for (const QRect &part : parts)
        putSurround(canvas, part, faces);

    // Lines are drawn in this widget's device pixels.
    QPainter framePainter;
    if (!backing)
        framePainter.begin(&frame);
    QPainter &lines = backing ? painter : framePainter;
    lines.save();
    if (backing)
        lines.scale(1 / ratio, 1 / ratio);
    lines.setRenderHint(QPainter::Antialiasing);
    lines.setClipRect(area);
    for (const FacePaint &face : faces) {
        for (const QRect &part : parts)
            drawTexturedQuad(*canvas.image, part.intersected(area).translated(canvas.offset),
                             face.quad.translated(canvas.offset),
                             QTransform::fromTranslate(-canvas.offset.x(), -canvas.offset.y()) * face.toTexel,
                             *face.texture);
        if (face.isWall)
            drawWallLines(lines, face.quad);
    }
    lines.restore();
    if (backing)
        return;
    framePainter.end();
    if (surroundPixels.format() == QImage::Format_RGB32)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    frame.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(exposed.topLeft()) / ratio, frame, exposed);
    frame.setDevicePixelRatio(1);
}

std::optional<PerspectiveView::Canvas> PerspectiveView::backingCanvas(QPainter &painter) const
{
    // A widget on a raster window is painted into a plain image: the frame can be
    // composed there at once, rather than composed aside and then copied over.
    // Only an opaque surround: a transparent one would wipe out the parent below.
    if (!surroundBrush().isOpaque())
        return std::nullopt;
    // A painter shared with a caller (a widget rendered into its picture) may clip.
    QPaintEngine *engine = painter.paintEngine();
    if (painter.hasClipping() || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    if (!image->isDetached() ||
        (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied))
        return std::nullopt;
    const QTransform toDevice = painter.deviceTransform();
    const double ratio = devicePixelRatioF();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const QPoint offset = origin.toPoint();
    if (toDevice.type() > QTransform::TxScale || !qFuzzyCompare(toDevice.m11(), ratio) ||
        !qFuzzyCompare(toDevice.m22(), ratio) || QPointF(offset) != origin)
        return std::nullopt;
    return Canvas{image, offset};
}

void PerspectiveView::putSurround(const Canvas &canvas, const QRect &area, const std::vector<FacePaint> &faces) const
{
    // Under the opaque faces' whole pixels the surround would only be painted over.
    std::vector<QuadOutline> hiding;
    for (const FacePaint &face : faces)
        if (face.texture->format() == QImage::Format_RGB32)
            hiding.emplace_back(face.quad);
    std::vector<std::pair<int, int>> covered;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        covered.clear();
        for (const QuadOutline &outline : hiding)
            if (const std::optional<QuadRowSpan> span = outline.rowSpan(y, area.left(), area.right());
                span && span->firstCovered <= span->lastCovered)
                covered.emplace_back(span->firstCovered, span->lastCovered);
        std::sort(covered.begin(), covered.end());
        const auto *source = reinterpret_cast<const uint32_t *>(surroundPixels.constScanLine(y));
        auto *target = reinterpret_cast<uint32_t *>(canvas.image->scanLine(y + canvas.offset.y())) + canvas.offset.x();
        const auto put = [&](int first, int end) {
            if (surroundRows.empty())
                std::copy(source + first, source + end, target + first);
            else
                fillPixels(target + first, end - first, surroundRows[std::size_t(y)]);
        };
        int from = area.left();
        for (const auto &[first, last] : covered) {
            if (first > from)
                put(from, first);
            from = std::max(from, last + 1);
        }
        if (from <= area.right())
            put(from, area.right() + 1);
    }
}

std::vector<PerspectiveView::FacePaint> PerspectiveView::facesToPaint(const Box &shape, const QRect &area)
{
    // Wall corners from the opening to the back: front edge first, then the back edge the other way.
    std::vector<Face> faces{{{4, 5, 6, 7}, true, 0}, {{0, 3, 7, 4}, false, 0}, {{3, 2, 6, 7}, false, 0}};
    for (Face &face : faces)
        for (int i : face.corners)
            face.distance += shape.distance[std::size_t(i)] / 4.0;
    // The far faces first.
    std::sort(faces.begin(), faces.end(), [](const Face &a, const Face &b) { return a.distance > b.distance; });
    std::vector<FacePaint> paints;
    for (const Face &face : faces)
        if (std::optional<FacePaint> paint = face.isPicture ? pictureFace(shape, area) : wallFace(shape, face.corners))
            paints.push_back(*paint);
    return paints;
}

std::optional<PerspectiveView::FacePaint> PerspectiveView::pictureFace(const Box &shape, const QRect &area)
{
    const QPolygonF quad = quadOf(shape.corners, {4, 5, 6, 7});
    const QSizeF logical = size();
    QTransform toLogical;
    if (!QTransform::quadToQuad(quad, rectangleCorners(logical), toLogical))
        return std::nullopt;
    // The detail needed: device pixels per picture pixel along the nearest edges.
    const double across = std::max(length(quad[1] - quad[0]), length(quad[2] - quad[3])) / logical.width();
    const double down = std::max(length(quad[3] - quad[0]), length(quad[2] - quad[1])) / logical.height();
    const double scale = std::clamp(std::max(across, down), SmallestPictureScale, LargestPictureScale);
    // The part of the picture in view, a pixel more for the edges.
    const QPolygonF seen = quad.intersected(QPolygonF(QRectF(area)));
    if (seen.isEmpty())
        return std::nullopt;
    const QRectF part =
        toLogical.map(seen).boundingRect().adjusted(-1, -1, 1, 1).intersected(QRectF(QPointF(0, 0), logical));
    if (part.isEmpty())
        return std::nullopt;
    const bool detailFits = pictureScale > 0 && scale <= pictureScale * PictureScaleTolerance &&
                            scale * PictureScaleTolerance >= pictureScale;
    if (pictureStale || pictureSize != size() || !detailFits || !picturePart.contains(part))
        renderPicture(scale, part);
    if (picture.isNull())
        return std::nullopt;
    const QTransform toTexel = toLogical * QTransform::fromTranslate(-picturePart.x(), -picturePart.y()) *
                               QTransform::fromScale(pictureScale, pictureScale);
    return FacePaint{quad, toTexel, &picture, false};
}

void PerspectiveView::renderPicture(double scale, const QRectF &part)
{
    // Whole texels within the picture, so that the picture covers every one of them.
    const QRect whole(0, 0, std::max(1, int(size().width() * scale)), std::max(1, int(size().height() * scale)));
    const QRect texels = QRectF(part.topLeft() * scale, part.size() * scale).toAlignedRect().intersected(whole);
    if (texels.isEmpty())
        return;
    // One buffer for every frame: the picture changes its size with the zoom at each step.
    const qsizetype needed = qsizetype(texels.width()) * texels.height();
    if (pictureBuffer.size() < std::size_t(needed))
        pictureBuffer.resize(std::size_t(needed));
    picture = QImage(reinterpret_cast<uchar *>(pictureBuffer.data()), texels.width(), texels.height(),
                     texels.width() * 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(background);
    renderer(picture, QTransform::fromScale(scale, scale) * QTransform::fromTranslate(-texels.x(), -texels.y()),
             size());
    // An opaque picture is copied, not blended, onto the box.
    if (background.alpha() == 255)
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    picturePart = QRectF(QPointF(texels.topLeft()) / scale, QSizeF(texels.size()) / scale);
    pictureScale = scale;
    pictureSize = size();
    pictureStale = false;
}

std::optional<PerspectiveView::FacePaint> PerspectiveView::wallFace(const Box &shape,
                                                                   const std::array<int, 4> &corners) const
{
    const QPolygonF quad = quadOf(shape.corners, corners);
    QTransform toShade;
    if (!QTransform::quadToQuad(quad, rectangleCorners(QSizeF(1, ShadeSteps)), toShade))
        return std::nullopt;
    // Lighter at the opening, darker towards the back wall.
    return FacePaint{quad, toShade, &wallShade, true};
}

void PerspectiveView::drawWallLines(QPainter &painter, const QPolygonF &quad) const
{
    const QColor wall = wallColour();
    const double ratio = devicePixelRatioF();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(wall.lighter(220), ratio));
    painter.drawPolygon(quad);
    // Lines along the depth, evenly across the wall.
    painter.setPen(QPen(wall.lighter(180), ratio));
    const QPointF frontStart = quad[0], frontEnd = quad[1], backEnd = quad[2], backStart = quad[3];
    for (int i = 1; i < WallGridLines; ++i) {
        const double t = double(i) / WallGridLines;
        painter.drawLine(frontStart + (frontEnd - frontStart) * t, backStart + (backEnd - backStart) * t);
    }
}
