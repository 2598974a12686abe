#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Picture formats Qt's image writers do not offer.
namespace RasterFormats {

// ZSoft PCX, version 5: 24 bits as three 8-bit planes (red, green, blue) per
// scan line, run-length encoded.
QByteArray toPcx(const QImage &image);

// GIF through giflib: at most 256 colours. A chart uses few, so they are kept
// exactly; beyond 256 (smoothed text) the most frequent colours form the
// palette and every other pixel takes the nearest of them.
bool toGif(const QImage &image, QByteArray &gif, QString &error);

} // namespace RasterFormats
