/*
 * Turns a recorded VectorPicture into complete EPS or VML text, appending shapes in list order so
 * that later ones paint over earlier ones. Both writers branch alike: a fill whose endColour is
 * valid and differs from colour becomes a vertical gradient, another fill a flat colour, and a
 * stroke gets its pen attributes and path. They differ in coordinates: EPS flips y and keeps
 * fractions, while VML keeps y pointing down and counts in whole tenths of a pixel.
 */
#include "charts/export/VectorFormats.h"

#include <cmath>

namespace {

// Whole values are written without decimals and others with two: 12 gives "12", 12.3 gives
// "12.30". A small negative such as -0.004 rounds to negative zero, which the comparison with 0
// replaces by plain 0 so that no "-0" is written.
QByteArray num(double value)
{
    // Two decimals are a hundredth of a pixel: finer than any printer needs.
    const double rounded = std::round(value * 100) / 100;
    return QByteArray::number(rounded == 0 ? 0.0 : rounded, 'f', rounded == std::floor(rounded) ? 0 : 2);
}

// Three operands from 0 to 1, as setrgbcolor and the C0 and C1 arrays expect: (255, 128, 0) gives
// "1 0.50 0".
QByteArray rgbOperands(const QColor &colour)
{
    return num(colour.redF()) + ' ' + num(colour.greenF()) + ' ' + num(colour.blueF());
}

// Builds the path only; the caller appends the operator that paints or clips with it. PostScript
// counts y from the bottom, so at height 400 a point at y 30 is written as 370. Strokes get no
// closing "h", so a closed outline has to repeat its first point.
QByteArray epsPath(const VectorShape &shape, double height)
{
    QByteArray text = "newpath\n";
    const bool closed = shape.kind == VectorShape::Kind::Fill;
    for (const QPolygonF &polygon : shape.polygons) {
        if (polygon.isEmpty())
            continue;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            text += num(polygon[i].x()) + ' ' + num(height - polygon[i].y()) + (i == 0 ? " m\n" : " l\n");
        }
        if (closed)
            text += "h\n";
    }
    return text;
}

int epsCap(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::FlatCap: return 0;
    case Qt::RoundCap: return 1;
    default: return 2;
    }
}

int epsJoin(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::RoundJoin: return 1;
    case Qt::BevelJoin: return 2;
    default: return 0;
    }
}

QByteArray vmlColour(const QColor &colour)
{
    return colour.name(QColor::HexRgb).toLatin1();
}

// A filled triangle (0,0), (10,0), (10,5) becomes "m 0,0 l 100,0,100,50 x e": one move, one line
// command for the remaining points, a close and the end mark. Empty polygons are skipped because
// polygon[0] is read without a further check.
QByteArray vmlPath(const VectorShape &shape)
{
    QByteArray text;
    const bool closed = shape.kind == VectorShape::Kind::Fill;
    for (const QPolygonF &polygon : shape.polygons) {
        if (polygon.isEmpty())
            continue;
        // VML paths take integers: coordinates are in tenths of a pixel.
        text += "m " + QByteArray::number(qRound(polygon[0].x() * 10)) + ',' +
                QByteArray::number(qRound(polygon[0].y() * 10));
        if (polygon.size() > 1) {
            text += " l ";
            for (qsizetype i = 1; i < polygon.size(); ++i) {
                if (i > 1)
                    text += ',';
                text += QByteArray::number(qRound(polygon[i].x() * 10)) + ',' +
                        QByteArray::number(qRound(polygon[i].y() * 10));
            }
        }
        text += closed ? " x " : " ";
    }
    return text + 'e';
}

QByteArray vmlCap(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::FlatCap: return "flat";
    case Qt::RoundCap: return "round";
    default: return "square";
    }
}

QByteArray vmlJoin(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::RoundJoin: return "round";
    case Qt::BevelJoin: return "bevel";
    default: return "miter";
    }
}

} // namespace

namespace VectorFormats {

QByteArray toEps(const VectorPicture &picture)
{
    const int width = picture.size.width();
    const int height = picture.size.height();
    QByteArray text;
    text += "%!PS-Adobe-3.0 EPSF-3.0\n";
    text += "%%BoundingBox: 0 0 " + QByteArray::number(width) + ' ' + QByteArray::number(height) + '\n';
    text += "%%HiResBoundingBox: 0 0 " + QByteArray::number(width) + ' ' + QByteArray::number(height) + '\n';
    text += "%%Creator: Kestrova\n%%Title: Chart\n%%LanguageLevel: 3\n%%Pages: 1\n%%EndComments\n";
    text += "%%BeginProlog\n/m /moveto load def\n/l /lineto load def\n/h /closepath load def\n%%EndProlog\n";
    text += "%%Page: 1 1\ngsave\n";
    for (const VectorShape &shape : picture.shapes) {
        if (shape.kind == VectorShape::Kind::Fill) {
            text += epsPath(shape, height);
            if (shape.endColour.isValid() && shape.endColour != shape.colour) {
                // The gradient runs over the box around all polygons of the shape, not over each
                // one. With height 400 and a box from y 100 to 300, the axis goes from 300 down to
                // 100, so C0 lies at the top.
                QRectF box;
                for (const QPolygonF &polygon : shape.polygons)
                    box = box.united(polygon.boundingRect());
                // The path becomes a clip and the shading is painted through it. The inner gsave
                // and grestore limit that clip to this shape; without them later shapes would be
                // cut to it too. The path that grestore brings back is dropped by the next
                // "newpath".
                text += "gsave " + QByteArray(shape.oddEvenFill ? "eoclip" : "clip") + '\n';
                text += "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 " + num(height - box.top()) + " 0 " +
                        num(height - box.bottom()) + "] /Function << /FunctionType 2 /Domain [0 1] /C0 [" +
                        rgbOperands(shape.colour) + "] /C1 [" + rgbOperands(shape.endColour) +
                        "] /N 1 >> /Extend [true true] >> shfill\ngrestore\n";
            } else {
                text += rgbOperands(shape.colour) + " setrgbcolor " + (shape.oddEvenFill ? "eofill\n" : "fill\n");
            }
            continue;
        }
        // Strokes are not wrapped in gsave, so the pen state stays in force for the next shape and
        // every stroke sets all of it. An empty dash list still writes "[] 0 setdash", which ends
        // the dashes of an earlier stroke.
        text += rgbOperands(shape.colour) + " setrgbcolor " + num(shape.width) + " setlinewidth " +
                QByteArray::number(epsCap(shape.cap)) + " setlinecap " + QByteArray::number(epsJoin(shape.join)) +
                " setlinejoin [";
        // PostScript dash lengths are absolute, so the multiples are scaled here: dashes 4 and 2
        // at width 2 give [8 4].
        for (qsizetype i = 0; i < shape.dashes.size(); ++i)
            text += (i ? " " : "") + num(shape.dashes[i] * shape.width);
        text += "] 0 setdash\n" + epsPath(shape, height) + "stroke\n";
    }
    text += "grestore\nshowpage\n%%EOF\n";
    return text;
}

QByteArray toVml(const VectorPicture &picture)
{
    const QByteArray width = QByteArray::number(picture.size.width());
    const QByteArray height = QByteArray::number(picture.size.height());
    // Ten units per pixel, matching the factor in vmlPath: an 800 by 600 picture has the
    // coordinate size 8000,6000 inside a group of 800 by 600 pixels. Changing one factor without
    // the other would rescale the drawing.
    const QByteArray coordSize = QByteArray::number(picture.size.width() * 10) + ',' +
                                 QByteArray::number(picture.size.height() * 10);
    // Each shape covers the whole group, so the path coordinates need no offset of their own.
    const QByteArray shapeStyle = "position:absolute;left:0;top:0;width:" + QByteArray::number(picture.size.width() * 10) +
                                  ";height:" + QByteArray::number(picture.size.height() * 10);
    QByteArray text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">\n";
    text += "<head>\n<title>Chart</title>\n<meta name=\"generator\" content=\"Kestrova\"/>\n";
    text += "<style type=\"text/css\">v\\:* { behavior: url(#default#VML); }</style>\n</head>\n<body>\n";
    text += "<v:group style=\"position:absolute;left:0;top:0;width:" + width + "px;height:" + height +
            "px\" coordorigin=\"0,0\" coordsize=\"" + coordSize + "\">\n";
    for (const VectorShape &shape : picture.shapes) {
        text += "<v:shape style=\"" + shapeStyle + "\" coordsize=\"" + coordSize + "\" path=\"" + vmlPath(shape) + '"';
        if (shape.kind == VectorShape::Kind::Fill) {
            text += " stroked=\"f\" filled=\"t\" fillcolor=\"" + vmlColour(shape.colour) + '"';
            // The end colour is written first here, the reverse of the C0 and C1 order in toEps.
            if (shape.endColour.isValid() && shape.endColour != shape.colour)
                text += "><v:fill type=\"gradient\" color=\"" + vmlColour(shape.endColour) + "\" color2=\"" +
                        vmlColour(shape.colour) + "\" angle=\"0\"/></v:shape>\n";
            else
                text += "/>\n";
            continue;
        }
        text += " filled=\"f\" stroked=\"t\" strokecolor=\"" + vmlColour(shape.colour) + "\" strokeweight=\"" +
                num(shape.width) + "px\"><v:stroke endcap=\"" + vmlCap(shape.cap) + "\" joinstyle=\"" +
                vmlJoin(shape.join) + '"';
        // The dash values stay multiples of the line width, unlike in toEps. A solid line leaves
        // the attribute out.
        if (!shape.dashes.isEmpty()) {
            text += " dashstyle=\"";
            for (qsizetype i = 0; i < shape.dashes.size(); ++i)
                text += (i ? " " : "") + num(shape.dashes[i]);
            text += '"';
        }
        text += "/></v:shape>\n";
    }
    text += "</v:group>\n</body>\n</html>\n";
    return text;
}

} // namespace VectorFormats
