#pragma once

#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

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
