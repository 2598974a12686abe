#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QSize>

#include <vector>

// A drawing reduced to what every vector format can say: filled polygons and
// stroked polylines in device pixels (origin top left), already clipped. The
// EPS and VML writers turn it into their own text; VectorRecorder fills it
// from any QPainter drawing (text arrives as glyph outlines).
struct VectorShape {
    enum class Kind { Fill, Stroke };
    Kind kind = Kind::Stroke;
    QList<QPolygonF> polygons;
    QColor colour;
    // A vertical linear gradient of fills: colour at the top, endColour at the bottom.
    QColor endColour;
    bool oddEvenFill = true;
    double width = 1;
    QList<double> dashes; // in multiples of the width; empty: solid
    Qt::PenCapStyle cap = Qt::SquareCap;
    Qt::PenJoinStyle join = Qt::BevelJoin;
};

struct VectorPicture {
    QSize size;
    std::vector<VectorShape> shapes;
};
