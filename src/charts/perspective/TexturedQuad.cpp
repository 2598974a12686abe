#include "charts/perspective/TexturedQuad.h"

#include "charts/perspective/FillPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Texel positions are exact at the ends of runs of pixels and straight in
// between. A run is as long as keeps it within this many pixels of exact, but
// never shorter than the shortest run nor longer than the longest.
constexpr double MostWalkError = 0.25;
constexpr int ShortestRun = 16;
constexpr int LongestRun = 512;
constexpr double FixedOne = 65536.0;

// Every channel of a premultiplied pixel times alpha/255, rounded.
inline uint32_t multiplied(uint32_t pixel, uint32_t alpha)
{
    uint32_t redBlue = (pixel & 0x00ff00ffu) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint32_t alphaGreen = ((pixel >> 8) & 0x00ff00ffu) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

// Premultiplied source over premultiplied destination.
inline uint32_t over(uint32_t source, uint32_t destination)
{
    return source + multiplied(destination, 255 - (source >> 24));
}

// Texel positions along a run of pixels, 16.16 fixed point.
struct TexelWalk {
    int32_t u;
    int32_t v;
    int32_t stepU;
    int32_t stepV;
};

void copyTexelsOneByOne(uint32_t *pixel, int count, const TexelWalk &walk, const uint32_t *texels, qsizetype stride)
{
    int32_t u = walk.u, v = walk.v;
    for (int i = 0; i < count; ++i, u += walk.stepU, v += walk.stepV)
        pixel[i] = texels[(v >> 16) * stride + (u >> 16)];
}

#if defined(__SSE2__)
// Four texels at a time: the texel index v * stride + u comes from one multiply-add
// of 16-bit halves, so texture sides and rows stay below 32768 texels.
void copyTexelsFourByFour(uint32_t *pixel, int count, const TexelWalk &walk, const uint32_t *texels, qsizetype stride)
{
    __m128i u = _mm_add_epi32(_mm_set1_epi32(walk.u), _mm_setr_epi32(0, walk.stepU, 2 * walk.stepU, 3 * walk.stepU));
    __m128i v = _mm_add_epi32(_mm_set1_epi32(walk.v), _mm_setr_epi32(0, walk.stepV, 2 * walk.stepV, 3 * walk.stepV));
    const __m128i fourStepsU = _mm_set1_epi32(walk.stepU * 4);
    const __m128i fourStepsV = _mm_set1_epi32(walk.stepV * 4);
    const __m128i rowAndOne = _mm_set1_epi32(int32_t(stride) | (1 << 16));
    const __m128i wholeTexels = _mm_set1_epi32(int32_t(0xffff0000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Each lane: v's whole texels low, u's high; times (stride, 1) and added.
        const __m128i halves = _mm_or_si128(_mm_srli_epi32(v, 16), _mm_and_si128(u, wholeTexels));
        const __m128i index = _mm_madd_epi16(halves, rowAndOne);
        pixel[i] = texels[_mm_cvtsi128_si32(index)];
        pixel[i + 1] = texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];
        pixel[i + 2] = texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2))];
        pixel[i + 3] = texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3))];
        u = _mm_add_epi32(u, fourStepsU);
        v = _mm_add_epi32(v, fourStepsV);
    }
    if (i < count)
        copyTexelsOneByOne(pixel + i, count - i,
                           TexelWalk{walk.u + walk.stepU * i, walk.v + walk.stepV * i, walk.stepU, walk.stepV}, texels,
                           stride);
}
#endif

class QuadPainter {
public:
    QuadPainter(const QuadOutline &outline, const QTransform &toTexel, const QImage &texture)
        : outline(outline), toTexel(toTexel), texels(reinterpret_cast<const uint32_t *>(texture.constBits())),
          stride(texture.bytesPerLine() / 4), highestU(texture.width() - 1.0 / FixedOne),
          highestV(texture.height() - 1.0 / FixedOne),
          opaque(texture.format() == QImage::Format_RGB32 || !texture.hasAlphaChannel()),
          sixteenBitIndexes(texture.width() < 32768 && texture.height() < 32768 && stride < 32768),
          oneColumn(texture.width() == 1)
    {
    }

    void paintRow(uint32_t *row, int y, int left, int right) const
    {
        const std::optional<QuadRowSpan> span = outline.rowSpan(y, left, right);
        if (!span)
            return;
        const double centreY = y + 0.5;
        if (span->firstCovered > span->lastCovered) {
            paintEdgePixels(row, centreY, span->first, span->last + 1);
            return;
        }
        paintEdgePixels(row, centreY, span->first, span->firstCovered);
        if (opaque)
            paintRun<true>(row, centreY, span->firstCovered, span->lastCovered + 1);
        else
            paintRun<false>(row, centreY, span->firstCovered, span->lastCovered + 1);
        paintEdgePixels(row, centreY, span->lastCovered + 1, span->last + 1);
    }

private:
    // Pixels [from, to) of a row, each only partly covered: few, so each takes its
    // exact texel and its coverage, and blends over what lies below.
    void paintEdgePixels(uint32_t *row, double centreY, int from, int to) const
    {
        const double x = from + 0.5;
        double hu = toTexel.m11() * x + toTexel.m21() * centreY + toTexel.m31();
        double hv = toTexel.m12() * x + toTexel.m22() * centreY + toTexel.m32();
        double hw = toTexel.m13() * x + toTexel.m23() * centreY + toTexel.m33();
        QuadOutline::RowCoverage covered = outline.coverageFrom(x, centreY);
        for (int pixel = from; pixel < to; ++pixel) {
            double u, v;
            onTexture(hu, hv, hw, u, v);
            const uint32_t texel = texels[qsizetype(v) * stride + qsizetype(u)];
            row[pixel] = over(multiplied(texel, uint32_t(covered.coverage() * 255 + 0.5)), row[pixel]);
            covered.next();
            hu += toTexel.m11();
            hv += toTexel.m12();
            hw += toTexel.m13();
        }
    }

    // Pixels [from, to) of a row, each covered whole; `opaqueTexels` when every
    // texel hides what lies below.
    template <bool opaqueTexels>
    void paintRun(uint32_t *row, double centreY, int from, int to) const
    {
        if (from >= to)
            return;
        // Along a row the homogeneous texel coordinates are straight: exact at each
        // run's ends, one division each, and walked in fixed point between them.
        const double x = from + 0.5;
        double hu = toTexel.m11() * x + toTexel.m21() * centreY + toTexel.m31();
        double hv = toTexel.m12() * x + toTexel.m22() * centreY + toTexel.m32();
        double hw = toTexel.m13() * x + toTexel.m23() * centreY + toTexel.m33();
        double u, v;
        onTexture(hu, hv, hw, u, v);
        const int runLength =
            to - from <= ShortestRun ? ShortestRun : straightRunLength(hw, hw + toTexel.m13() * (to - 1 - from));
        for (int start = from; start < to; start += runLength) {
            const int count = std::min(runLength, to - start);
            // The next run's first pixel, or for the last run its own last pixel:
            // a point past the quad would be held on the texture's edge and bend the run.
            const int steps = start + count < to ? count : count - 1;
            hu += toTexel.m11() * steps;
            hv += toTexel.m12() * steps;
            hw += toTexel.m13() * steps;
            double nextU, nextV;
            onTexture(hu, hv, hw, nextU, nextV);
            // Both ends lie on the texture, and so does every step between them.
            const double perPixel = steps > 0 ? FixedOne / steps : 0.0;
            const TexelWalk walk{int32_t(u * FixedOne), int32_t(v * FixedOne), int32_t((nextU - u) * perPixel),
                                 int32_t((nextV - v) * perPixel)};
            u = nextU;
            v = nextV;
            uint32_t *pixel = row + start;
            if constexpr (opaqueTexels) {
                copyTexels(pixel, count, walk);
                continue;
            }
            int32_t walkU = walk.u, walkV = walk.v;
            for (int i = 0; i < count; ++i, walkU += walk.stepU, walkV += walk.stepV)
                pixel[i] = over(texels[(walkV >> 16) * stride + (walkU >> 16)], pixel[i]);
        }
    }

    // How many pixels of a row a straight walk may cover, the homogeneous divisor
    // going from `firstW` to `lastW` along the row. With t = (u, v) = p / w, p and w
    // straight, t'' = -2 (w' / w) t': the chord of a run of L pixels strays from t
    // by at most |w' / w| L^2 / 4 times t', which is that many pixels along the row,
    // most where |w| is least, at one end.
    int straightRunLength(double firstW, double lastW) const
    {
        const double bend = std::abs(toTexel.m13()) / std::min(std::abs(firstW), std::abs(lastW));
        if (!(bend > 0)) // straight, or no number
            return bend == 0 ? LongestRun : ShortestRun;
        return int(std::clamp(2 * std::sqrt(MostWalkError / bend), double(ShortestRun), double(LongestRun)));
    }

    // Texel coordinates of homogeneous ones, kept on the texture.
    void onTexture(double hu, double hv, double hw, double &u, double &v) const
    {
        const double inverse = 1.0 / hw;
        u = hu * inverse;
        v = hv * inverse;
        u = u >= 0 ? std::min(u, highestU) : 0; // also NaN to 0
        v = v >= 0 ? std::min(v, highestV) : 0;
    }

    void fillShadingRows(uint32_t *pixel, int count, const TexelWalk &walk) const
    {
        constexpr int64_t TexelOne = int64_t(FixedOne);
        int32_t v = walk.v;
        for (int i = 0; i < count;) {
            const int64_t row = v >> 16;
            // Pixels from here on whose v stays within this texel row.
            int64_t same = count - i;
            if (walk.stepV > 0)
                same = ((row + 1) * TexelOne - v + walk.stepV - 1) / walk.stepV;
            else if (walk.stepV < 0)
                same = (v - row * TexelOne) / -int64_t(walk.stepV) + 1;
            const int run = int(std::clamp<int64_t>(same, 1, count - i));
            fillPixels(pixel + i, run, texels[row * stride]);
            i += run;
            v += walk.stepV * run;
        }
    }

    void copyTexels(uint32_t *pixel, int count, const TexelWalk &walk) const
    {
        // A shading of one column changes its row every several pixels at most:
        // each stretch of one row is filled.
        if (oneColumn && std::abs(int64_t(walk.stepV)) * 4 <= int64_t(FixedOne)) {
            fillShadingRows(pixel, count, walk);
            return;
        }
#if defined(__SSE2__)
        if (sixteenBitIndexes) {
            copyTexelsFourByFour(pixel, count, walk, texels, stride);
            return;
        }
#endif
        copyTexelsOneByOne(pixel, count, walk, texels, stride);
    }

    const QuadOutline &outline;
    QTransform toTexel;
    const uint32_t *texels;
    qsizetype stride;
    double highestU;
    double highestV;
    bool opaque;
    bool sixteenBitIndexes;
    bool oneColumn;
};

} // namespace

QuadOutline::QuadOutline(const QPolygonF &quad)
{
    if (quad.size() != 4)
        return;
    double twiceArea = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF &a = quad[i];
        const QPointF &b = quad[(i + 1) % 4];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    if (!(std::abs(twiceArea) >= 1.0))
        return;
    // Inward normals whichever way round the corners go.
    const double inward = twiceArea > 0 ? 1.0 : -1.0;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = quad[i];
        const QPointF b = quad[(i + 1) % 4];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length < 1e-9)
            return;
        Edge &edge = edges[std::size_t(i)];
        edge.nx = -(b.y() - a.y()) / length * inward;
        edge.ny = (b.x() - a.x()) / length * inward;
        edge.c = -(edge.nx * a.x() + edge.ny * a.y());
        // Pixel x has its centre at x + 0.5: its distance is nx (x + 0.5) + ny y + c.
        edge.horizontal = std::abs(edge.nx) < 1e-9;
        if (!edge.horizontal) {
            edge.slope = -edge.ny / edge.nx;
            edge.touchedBase = (-0.5 - edge.c) / edge.nx - 0.5;
            edge.coveredBase = (0.5 - edge.c) / edge.nx - 0.5;
        }
    }
    valid = true;
}

std::optional<QuadRowSpan> QuadOutline::rowSpan(int y, int left, int right) const
{
    if (!valid)
        return std::nullopt;
    const double centreY = y + 0.5;
    // Where in this row each edge lets a pixel be touched at all, and where it is covered whole.
    double touchedFrom = left, touchedTo = right, coveredFrom = left, coveredTo = right;
    for (const Edge &edge : edges) {
        if (edge.horizontal) {
            const double distance = edge.ny * centreY + edge.c;
            if (distance < -0.5)
                return std::nullopt;
            if (distance < 0.5)
                coveredFrom = std::numeric_limits<double>::infinity();
            continue;
        }
        const double touched = edge.slope * centreY + edge.touchedBase;
        const double covered = edge.slope * centreY + edge.coveredBase;
        if (edge.nx > 0) {
            touchedFrom = std::max(touchedFrom, touched);
            coveredFrom = std::max(coveredFrom, covered);
        } else {
            touchedTo = std::min(touchedTo, touched);
            coveredTo = std::min(coveredTo, covered);
        }
    }
    if (!(touchedFrom <= touchedTo)) // also when an edge gave no number
        return std::nullopt;
    const int first = int(std::ceil(touchedFrom));
    const int last = int(std::floor(touchedTo));
    if (first > last)
        return std::nullopt;
    const double coveredStart = std::max(coveredFrom, double(first));
    const double coveredEnd = std::min(coveredTo, double(last));
    if (!(coveredStart <= coveredEnd))
        return QuadRowSpan{first, last, last + 1, last};
    return QuadRowSpan{first, last, int(std::ceil(coveredStart)), int(std::floor(coveredEnd))};
}

QuadOutline::RowCoverage QuadOutline::coverageFrom(double x, double y) const
{
    RowCoverage row;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        row.distance[i] = edges[i].at(x, y);
        row.step[i] = edges[i].nx;
    }
    return row;
}

void drawTexturedQuad(QImage &target, const QRect &clip, const QPolygonF &quad, const QTransform &toTexel,
                      const QImage &texture)
{
    if (texture.isNull() || target.depth() != 32)
        return;
    const QuadOutline outline(quad);
    if (!outline.isValid())
        return;
    const QImage texels = (texture.format() == QImage::Format_RGB32 ||
                           texture.format() == QImage::Format_ARGB32_Premultiplied)
                              ? texture
                              : texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect area = clip.intersected(target.rect()).intersected(quad.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    if (area.isEmpty())
        return;
    const QuadPainter painter(outline, toTexel, texels);
    for (int y = area.top(); y <= area.bottom(); ++y)
        painter.paintRow(reinterpret_cast<uint32_t *>(target.scanLine(y)), y, area.left(), area.right());
}
