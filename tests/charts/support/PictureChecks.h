#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Checks of exported pictures by readers that are not ours.
namespace PictureChecks {

// Pixels within `tolerance` of colour in each of red, green and blue.
int countNear(const QImage &image, const QColor &colour, int tolerance);
// Pixels whose strongest channels are those of a pure primary colour (red,
// green, blue) by a clear margin over the others.
int countDominant(const QImage &image, const QColor &primary);
// Runs a program; false (and the reason in error) when it cannot run or fails.
bool run(const QString &program, const QStringList &arguments, QString &error);
// True when the program is on PATH.
bool available(const QString &program);
// pdftoppm's rendering of the first page at the given resolution.
QImage renderPdf(const QString &pdfPath, int dpi, QString &error);
// Ghostscript's rendering of an EPS, cropped to its bounding box.
QImage renderEps(const QString &epsPath, int dpi, QString &error);

} // namespace PictureChecks
