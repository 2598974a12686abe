#pragma once

#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <array>
#include <optional>

// Draws a texture onto a convex quad of a premultiplied ARGB image, through a
// projective mapping, on the calling thread: nearest texels, perspective-exact
// every few pixels and straight in between, edges antialiased by coverage.
// QPainter's transformed image drawing does the same with a division per pixel
// and hands large fills to a thread pool; this stays cheap enough to draw a
// window-sized quad many times a second.
//
// `quad` is in target pixels, `toTexel` maps target pixels to texel
// coordinates; texels are taken from `texture` (any 32-bit premultiplied or
// opaque format), clamped to its edges. Only pixels inside `clip` change.
void drawTexturedQuad(QImage &target, const QRect &clip, const QPolygonF &quad, const QTransform &toTexel,
                      const QImage &texture);

// The pixels of one row that a convex quad touches, [first, last], and among
// them those it covers whole, [firstCovered, lastCovered] (none when
// firstCovered > lastCovered). A pixel is covered by its centre's distance.
struct QuadRowSpan {
    int first;
    int last;
    int firstCovered;
    int lastCovered;
};

// The outline of a convex quad, corners either way round, in target pixels.
class QuadOutline {
public:
    explicit QuadOutline(const QPolygonF &quad);

    // False for fewer or more than four corners, or a quad without area.
    bool isValid() const { return valid; }
    // Row y within the columns [left, right]; nothing when the quad misses it.
    std::optional<QuadRowSpan> rowSpan(int y, int left, int right) const;
    // How much of each pixel of a row the quad covers, 0 to 1, pixel by pixel to
    // the right from the one whose centre is (x, y).
    class RowCoverage {
    public:
        double coverage() const
        {
            const double nearest = std::min(std::min(distance[0], distance[1]), std::min(distance[2], distance[3]));
            return std::clamp(nearest + 0.5, 0.0, 1.0);
        }
        void next()
        {
            for (std::size_t i = 0; i < distance.size(); ++i)
                distance[i] += step[i];
        }

    private:
        friend class QuadOutline;
        std::array<double, 4> distance{};
        std::array<double, 4> step{};
    };
    RowCoverage coverageFrom(double x, double y) const;

private:
    // Signed distance of a point from an edge, in pixels, positive inside; and, for
    // an edge that is not horizontal, where in a row the pixels whose centre lies
    // half a pixel outside it and half a pixel inside it are: x = slope * y + base.
    struct Edge {
        double nx = 0;
        double ny = 0;
        double c = 0;
        bool horizontal = false;
        double slope = 0;
        double touchedBase = 0;
        double coveredBase = 0;
        double at(double x, double y) const { return nx * x + ny * y + c; }
    };
    std::array<Edge, 4> edges;
    bool valid = false;
};
