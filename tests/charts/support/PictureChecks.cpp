#include "tests/charts/support/PictureChecks.h"

#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QStandardPaths>

#include <cstdlib>

namespace PictureChecks {

int countNear(const QImage &source, const QColor &colour, int tolerance)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(line[x]) - colour.red()) <= tolerance &&
                std::abs(qGreen(line[x]) - colour.green()) <= tolerance &&
                std::abs(qBlue(line[x]) - colour.blue()) <= tolerance)
                ++count;
    }
    return count;
}

int countDominant(const QImage &source, const QColor &primary)
{
    constexpr int Margin = 50;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int channels[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            const bool wanted[3] = {primary.red() > 0, primary.green() > 0, primary.blue() > 0};
            int weakestWanted = 255;
            int strongestOther = 0;
            for (int c = 0; c < 3; ++c) {
                if (wanted[c])
                    weakestWanted = std::min(weakestWanted, channels[c]);
                else
                    strongestOther = std::max(strongestOther, channels[c]);
            }
            if (weakestWanted >= 100 && weakestWanted - strongestOther >= Margin)
                ++count;
        }
    }
    return count;
}

bool available(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool run(const QString &program, const QStringList &arguments, QString &error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()) +
                process.errorString();
        return false;
    }
    return true;
}

QImage renderPdf(const QString &pdfPath, int dpi, QString &error)
{
    const QString stem = pdfPath + QStringLiteral(".page");
    if (!run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"),
              pdfPath, stem},
             error))
        return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

QList<PdfWord> pdfWords(const QString &pdfPath, QString &error)
{
    const QString html = pdfPath + QStringLiteral(".words.html");
    if (!run(QStringLiteral("pdftotext"),
             {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
              QStringLiteral("1"), pdfPath, html},
             error))
        return {};
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    QList<PdfWord> words;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word"))
            continue;
        const QXmlStreamAttributes at = xml.attributes();
        const QPointF topLeft(at.value(QLatin1String("xMin")).toDouble(), at.value(QLatin1String("yMin")).toDouble());
        const QPointF bottomRight(at.value(QLatin1String("xMax")).toDouble(), at.value(QLatin1String("yMax")).toDouble());
        words.append({xml.readElementText(), QRectF(topLeft, bottomRight)});
    }
    if (xml.hasError())
        error = xml.errorString();
    return words;
}

QImage renderEps(const QString &epsPath, int dpi, QString &error)
{
    const QString png = epsPath + QStringLiteral(".png");
    if (!run(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
              QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(dpi),
              QStringLiteral("-sOutputFile=") + png, epsPath},
             error))
        return QImage();
    return QImage(png);
}

} // namespace PictureChecks
