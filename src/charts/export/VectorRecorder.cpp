/*
 * Records QPainter drawing as filled polygons and polylines in device pixels. QPainter gets the
 * engine from paintEngine(), calls begin, and reports pen, brush, transform and clip through
 * updateState; the draw calls combine that stored state with their geometry. They end in addFill
 * or addStroke, which clip and describe the shape, and add then appends it to the recorder's
 * picture or merges it with the last stroke. Starting to paint again empties the picture, so it
 * has to be read or copied before that.
 */
#include "charts/export/VectorRecorder.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace {

// Cuts a segment to the rectangle (Liang-Barsky); false when nothing is left.
bool clipSegment(const QRectF &clip, QPointF &a, QPointF &b)
{
    // t0 and t1 bound the part still inside, as fractions of the way from a to b. With a clip from
    // 0 to 10 on both axes, (-5,5) to (15,5) gives t0 = 5/20 = 0.25 at the left edge and t1 =
    // 15/20 = 0.75 at the right, leaving (0,5) to (10,5).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(), clip.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so there is no crossing to compute and a
        // division by zero is avoided; a negative q puts it wholly outside. A segment of zero
        // length takes this branch for all four edges.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, which can only raise t0; a
        // positive one means it leaves, which can only lower t1.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The start is copied because a is overwritten before b is computed from it.
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// The parts of a polyline inside the rectangle.
QList<QPolygonF> clipPolyline(const QPolygonF &line, const QRectF &clip)
{
    QList<QPolygonF> pieces;
    // A lone point has no segment, so the loop below would lose it.
    if (line.size() == 1) {
        if (clip.contains(line.first()))
            pieces.append(line);
        return pieces;
    }
    QPolygonF current;
    // Pieces grow while segments join up and are cut where the line leaves. With a clip from 0 to
    // 10, the line (5,5), (15,5), (5,8) gives two pieces: (5,5) to (10,5) and (10,6.5) to (5,8).
    // QPointF compares approximately, so the rounding in clipSegment does not split a line that
    // stays inside.
    for (qsizetype i = 1; i < line.size(); ++i) {
        QPointF a = line[i - 1];
        QPointF b = line[i];
        if (!clipSegment(clip, a, b)) {
            if (!current.isEmpty())
                pieces.append(std::exchange(current, QPolygonF()));
            continue;
        }
        if (!current.isEmpty() && current.last() != a)
            pieces.append(std::exchange(current, QPolygonF()));
        if (current.isEmpty())
            current.append(a);
        current.append(b);
        // The segment left the rectangle: the next one starts a new piece.
        if (b != line[i])
            pieces.append(std::exchange(current, QPolygonF()));
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

// Compares everything but the polygons. A new VectorShape field that affects drawing belongs here
// too, or add would merge strokes that differ in it.
bool sameLook(const VectorShape &a, const VectorShape &b)
{
    return a.kind == b.kind && a.colour == b.colour && a.endColour == b.endColour && a.oddEvenFill == b.oddEvenFill &&
           a.width == b.width && a.dashes == b.dashes && a.cap == b.cap && a.join == b.join;
}

} // namespace

class VectorPaintEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter not to emulate anything, so transforms, clips and gradients
    // arrive raw and are applied in this class.
    explicit VectorPaintEngine(VectorRecorder &recorder) : QPaintEngine(AllFeatures), recorder(recorder) {}

    bool begin(QPaintDevice *) override
    {
        // width() goes through metric(), which reads the picture's own size, so the size given to
        // the constructor is kept while the old shapes go.
        recorder.m_picture.shapes.clear();
        recorder.m_picture.size = QSize(recorder.width(), recorder.height());
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the fields flagged as dirty are copied; the others keep their last value. The
        // transform comes first because the clip below is mapped with it.
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform)
            transform = state.transform();
        if (flags & DirtyPen)
            pen = state.pen();
        if (flags & DirtyBrush)
            brush = state.brush();
        if (flags & DirtyClipEnabled)
            clipEnabled = state.isClipEnabled();
        if (flags & (DirtyClipRegion | DirtyClipPath)) {
            // The clip is kept as one rectangle in device pixels: the bounding box of the region
            // or path after mapping.
            const Qt::ClipOperation operation = state.clipOperation();
            const QRectF area = transform.mapRect((flags & DirtyClipRegion) ? QRectF(state.clipRegion().boundingRect())
                                                                            : state.clipPath().boundingRect());
            if (operation == Qt::NoClip) {
                clipEnabled = false;
            } else {
                // Intersecting makes sense only with a clip already in force; otherwise the new
                // area replaces the old one. A clip of (0,0) to (100,100) intersected with (50,50)
                // to (150,150) leaves (50,50) to (100,100).
                clip = (operation == Qt::IntersectClip && clipEnabled) ? clip.intersected(area) : area;
                clipEnabled = true;
            }
        }
    }

    void drawPath(const QPainterPath &path) override
    {
        const QPainterPath mapped = transform.map(path);
        // The fill is recorded before the stroke so that the outline lies on top. The element
        // count is tested before closedPath, which reads element 0.
        if (brush.style() != Qt::NoBrush)
            addFill(mapped, brush);
        if (pen.style() != Qt::NoPen)
            addStroke(mapped.toSubpathPolygons(), mapped.elementCount() > 0 && closedPath(mapped));
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon(count);
        for (int i = 0; i < count; ++i)
            polygon[i] = transform.map(points[i]);
        // A polyline is neither filled nor closed, whatever the brush.
        if (mode == PolylineMode) {
            if (pen.style() != Qt::NoPen)
                addStroke({polygon}, false);
            return;
        }
        // The points are already mapped, so this path goes straight to addFill and addStroke;
        // passing it to drawPath would apply the transform twice.
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        if (brush.style() != Qt::NoBrush)
            addFill(path, brush);
        if (pen.style() != Qt::NoPen)
            addStroke(path.toSubpathPolygons(), true);
    }

    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon(count);
        // Only converted, not mapped: the QPointF overload applies the transform.
        for (int i = 0; i < count; ++i)
            polygon[i] = points[i];
        drawPolygon(polygon.constData(), count, mode);
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (pen.style() == Qt::NoPen)
            return;
        QList<QPolygonF> polylines;
        for (int i = 0; i < count; ++i)
            polylines.append(QPolygonF({transform.map(lines[i].p1()), transform.map(lines[i].p2())}));
        addStroke(polylines, false);
    }

    void drawLines(const QLine *lines, int count) override
    {
        // Lines go over one by one, and add joins them again because they share a pen.
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            drawPath(path);
        }
    }

    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawEllipse(const QRectF &rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        drawPath(path);
    }

    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        // Glyph outlines: the file shows the same letters without needing the font.
        QPainterPath path;
        path.addText(position, item.font(), item.text());
        // QPainter colours text with the pen, so the outlines are filled with the pen's brush and
        // not with the current brush.
        addFill(transform.map(path), pen.brush());
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override
    {
        // The chart draws no pictures of its own; nothing to record.
    }

private:
    // Needs a path with at least one element.
    static bool closedPath(const QPainterPath &path)
    {
        const QPainterPath::Element first = path.elementAt(0);
        const QPainterPath::Element last = path.elementAt(path.elementCount() - 1);
        return path.elementCount() > 2 && first.x == last.x && first.y == last.y;
    }

    // Expects a path already in device pixels. One that lies inside the clip skips the
    // intersection and keeps its geometry unchanged.
    void addFill(QPainterPath path, const QBrush &fill)
    {
        if (clipEnabled && !clip.contains(path.boundingRect())) {
            QPainterPath area;
            area.addRect(clip);
            // The intersection is a new path that need not carry the old fill rule, so the rule is
            // saved and set again.
            const Qt::FillRule rule = path.fillRule();
            path = path.intersected(area);
            path.setFillRule(rule);
        }
        VectorShape shape;
        shape.kind = VectorShape::Kind::Fill;
        shape.oddEvenFill = path.fillRule() == Qt::OddEvenFill;
        shape.colour = fill.color();
        // Only the first and last stops survive: red, green, blue is recorded as red to blue. For
        // a plain brush endColour stays invalid, which the writers take as a flat fill.
        if (const QGradient *gradient = fill.gradient(); gradient && !gradient->stops().isEmpty()) {
            shape.colour = gradient->stops().first().second;
            shape.endColour = gradient->stops().last().second;
        }
        if (shape.colour.alpha() == 0 && !shape.endColour.isValid())
            return;
        shape.polygons = path.toSubpathPolygons();
        add(std::move(shape));
    }

    void addStroke(const QList<QPolygonF> &polylines, bool closed)
    {
        if (pen.color().alpha() == 0)
            return;
        VectorShape shape;
        shape.kind = VectorShape::Kind::Stroke;
        shape.colour = pen.color();
        // The root of the determinant is the mean scale of both axes: a transform of 4 by 1 has
        // determinant 4 and scale 2, so a pen of width 3 is recorded as 6. Cosmetic pens are not
        // scaled, and width 0 becomes one pixel.
        const double scale = std::sqrt(std::abs(transform.determinant()));
        const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
        shape.width = pen.isCosmetic() || pen.widthF() == 0 ? width : width * scale;
        // Qt gives the pattern in pen widths, the unit VectorShape uses, so it is not scaled.
        if (pen.style() != Qt::SolidLine)
            shape.dashes = pen.dashPattern();
        shape.cap = pen.capStyle();
        shape.join = pen.joinStyle();
        for (const QPolygonF &line : polylines) {
            if (!clipEnabled || clip.contains(line.boundingRect())) {
                shape.polygons.append(line);
                continue;
            }
            // A closed outline that gets cut is no longer closed: its pieces are open lines.
            QPolygonF open = line;
            // clipPolyline walks only between listed points, so without the repeated first point
            // the closing edge would be lost.
            if (closed && !open.isEmpty() && open.first() != open.last())
                open.append(open.first());
            shape.polygons.append(clipPolyline(open, clip));
        }
        add(std::move(shape));
    }

    void add(VectorShape shape)
    {
        // Clipping can leave nothing; such a shape is not recorded.
        if (shape.polygons.isEmpty())
            return;
        std::vector<VectorShape> &shapes = recorder.m_picture.shapes;
        // Consecutive strokes of one pen (a curve split by its gaps, the grid) become one shape.
        if (!shapes.empty() && shape.kind == VectorShape::Kind::Stroke && sameLook(shapes.back(), shape)) {
            // Only the last shape is a candidate, which keeps the painting order. Fills stay
            // separate because overlapping polygons in one odd-even fill would leave holes.
            shapes.back().polygons.append(shape.polygons);
            return;
        }
        shapes.push_back(std::move(shape));
    }

    VectorRecorder &recorder;
    QTransform transform;
    QPen pen;
    QBrush brush;
    bool clipEnabled = false;
    // In device pixels, and meaningful only while clipEnabled is set.
    QRectF clip;
};

VectorRecorder::VectorRecorder(QSize size) : engine(std::make_unique<VectorPaintEngine>(*this))
{
    m_picture.size = size;
}

// Defined here, where VectorPaintEngine is a complete type, as the unique_ptr needs for deleting
// it.
VectorRecorder::~VectorRecorder() = default;

QPaintEngine *VectorRecorder::paintEngine() const
{
    return engine.get();
}

int VectorRecorder::metric(PaintDeviceMetric metric) const
{
    // At 96 dots per inch a width of 960 pixels reports 254 mm, and a 12 point font comes out 16
    // pixels high.
    constexpr int Dpi = 96;
    switch (metric) {
    case PdmWidth: return m_picture.size.width();
    case PdmHeight: return m_picture.size.height();
    case PdmWidthMM: return qRound(m_picture.size.width() * 25.4 / Dpi);
    case PdmHeightMM: return qRound(m_picture.size.height() * 25.4 / Dpi);
    case PdmNumColors: return 1 << 24;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return Dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}
