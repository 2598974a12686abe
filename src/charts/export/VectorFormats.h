#pragma once

#include "charts/export/VectorPicture.h"

#include <QByteArray>

// Writers of the vector formats Qt does not write itself. One device pixel
// is one PostScript point in EPS and one CSS pixel in VML.
namespace VectorFormats {

// Encapsulated PostScript (level 3 for gradient fills), bounding box 0 0 width height.
QByteArray toEps(const VectorPicture &picture);
// An XHTML page holding one VML group with a shape per recorded shape.
QByteArray toVml(const VectorPicture &picture);

} // namespace VectorFormats
