#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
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
// A word of a PDF's text and its box on the page, in points from the top left.
struct PdfWord {
    QString text;
    QRectF box;
};
// The words of the first page as pdftotext finds them (empty, with the reason in error, when it cannot).
QList<PdfWord> pdfWords(const QString &pdfPath, QString &error);
// Ghostscript's rendering of an EPS, cropped to its bounding box.
QImage renderEps(const QString &epsPath, int dpi, QString &error);

} // namespace PictureChecks
