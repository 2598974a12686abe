#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class ChartView;

enum class ExportFormat { Jpeg, Png, Gif, Pcx, Vml, Pdf, Eps, Svg, Text, Csv, Xml, ChartFile };

struct ExportFormatInfo {
    ExportFormat format;
    QString name;          // as the export dialog lists it
    QStringList extensions; // the first is the one a new file gets
    bool isPicture;         // drawn at a picture size; otherwise the chart's data
};

// Writing a chart into a file of any export format. Pictures show the chart as
// displayed; the data formats hold every series (the chart file also the
// chart's settings and zoom). A file is written whole or not at all.
namespace ChartExport {

// Pictures and documents first (JPEG, PNG, GIF, PCX, VML, PDF, EPS, SVG), then the data formats.
const QList<ExportFormatInfo> &formats();
const ExportFormatInfo &info(ExportFormat format);
// A format by its name or one of its extensions, in any letter case ("png", "JPEG", "tee").
std::optional<ExportFormat> formatFromName(const QString &name);
// The format a file name's extension stands for.
std::optional<ExportFormat> formatOfPath(const QString &path);

// size is used by the picture formats only and must not be empty there.
bool exportChart(ChartView &view, ExportFormat format, const QString &path, QSize size, QString &error);
// The file's content, without writing it.
std::optional<QByteArray> encode(ChartView &view, ExportFormat format, QSize size, QString &error);

} // namespace ChartExport
