#include "charts/export/ChartExport.h"

#include "charts/export/ChartRender.h"
#include "charts/export/RasterFormats.h"
#include "charts/export/VectorFormats.h"
#include "charts/files/ChartFile.h"
#include "charts/files/ChartTextTable.h"
#include "charts/files/ChartXmlFile.h"
#include "charts/files/WholeFile.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ChartViewSettings.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace {

constexpr int JpegQuality = 90;
constexpr int LargestSide = 20000;

std::optional<QByteArray> qtImage(const QImage &image, const char *format, QString &error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(JpegQuality);
    if (!writer.write(image)) {
        error = writer.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

namespace ChartExport {

const QList<ExportFormatInfo> &formats()
{
    static const QList<ExportFormatInfo> list = {
        {ExportFormat::Jpeg, QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}, true},
        {ExportFormat::Png, QStringLiteral("PNG"), {QStringLiteral("png")}, true},
        {ExportFormat::Gif, QStringLiteral("GIF"), {QStringLiteral("gif")}, true},
        {ExportFormat::Pcx, QStringLiteral("PCX"), {QStringLiteral("pcx")}, true},
        {ExportFormat::Vml, QStringLiteral("VML"), {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("vml")},
         true},
        {ExportFormat::Pdf, QStringLiteral("PDF"), {QStringLiteral("pdf")}, true},
        {ExportFormat::Eps, QStringLiteral("EPS"), {QStringLiteral("eps")}, true},
        {ExportFormat::Svg, QStringLiteral("SVG"), {QStringLiteral("svg")}, true},
        {ExportFormat::Text, QStringLiteral("Text"), {QStringLiteral("txt")}, false},
        {ExportFormat::Csv, QStringLiteral("CSV"), {QStringLiteral("csv")}, false},
        {ExportFormat::Xml, QStringLiteral("XML"), {QStringLiteral("xml")}, false},
        {ExportFormat::ChartFile, QStringLiteral("Chart file"), {QStringLiteral("tee")}, false},
    };
    return list;
}

const ExportFormatInfo &info(ExportFormat format)
{
    for (const ExportFormatInfo &entry : formats())
        if (entry.format == format)
            return entry;
    return formats().first();
}

std::optional<ExportFormat> formatFromName(const QString &name)
{
    const QString wanted = name.trimmed().toLower();
    for (const ExportFormatInfo &entry : formats())
        if (entry.name.toLower() == wanted || entry.extensions.contains(wanted))
            return entry.format;
    return std::nullopt;
}

std::optional<ExportFormat> formatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return std::nullopt;
    return formatFromName(suffix);
}

std::optional<QByteArray> encode(ChartView &view, ExportFormat format, QSize size, QString &error)
{
    if (info(format).isPicture &&
        (size.width() < 1 || size.height() < 1 || size.width() > LargestSide || size.height() > LargestSide)) {
        error = QStringLiteral("The picture size %1 x %2 is not between 1 and %3 pixels on each side.")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(LargestSide);
        return std::nullopt;
    }
    switch (format) {
    case ExportFormat::Jpeg: return qtImage(ChartRender::image(view, size), "jpeg", error);
    case ExportFormat::Png: return qtImage(ChartRender::image(view, size), "png", error);
    case ExportFormat::Gif: {
        QByteArray gif;
        if (!RasterFormats::toGif(ChartRender::image(view, size), gif, error))
            return std::nullopt;
        return gif;
    }
    case ExportFormat::Pcx: return RasterFormats::toPcx(ChartRender::image(view, size));
    case ExportFormat::Vml: return VectorFormats::toVml(ChartRender::vectors(view, size));
    case ExportFormat::Pdf: return ChartRender::pdf(view, size);
    case ExportFormat::Eps: return VectorFormats::toEps(ChartRender::vectors(view, size));
    case ExportFormat::Svg: return ChartRender::svg(view, size);
    case ExportFormat::Text: return ChartTextTable::toTabText(*view.model());
    case ExportFormat::Csv: return ChartTextTable::toCsv(*view.model());
    case ExportFormat::Xml: return ChartXmlFile::toBytes(*view.model());
    case ExportFormat::ChartFile: return ChartFile::toBytes(*view.model(), chartSettingsOf(view));
    }
    error = QStringLiteral("Unknown export format.");
    return std::nullopt;
}

bool exportChart(ChartView &view, ExportFormat format, const QString &path, QSize size, QString &error)
{
    const std::optional<QByteArray> bytes = encode(view, format, size, error);
    if (!bytes) {
        error = QStringLiteral("Cannot export the chart as %1. %2").arg(info(format).name, error);
        return false;
    }
    return WholeFile::write(path, *bytes, error);
}

} // namespace ChartExport
