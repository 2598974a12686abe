#pragma once

#include <QFont>
#include <QPixmap>
#include <QSize>

// The program's logo and its digital display face, drawn and chosen in code.
namespace BrandArt {

// The digital face when it is installed, otherwise DejaVu Sans Mono, which the
// bootstrap installs, so the look stays the same on every machine.
QFont digitalFont(int pixelSize, bool bold);

// The logo: a trend line over a plate and the program's name.
QPixmap logo(const QSize &size);

} // namespace BrandArt
