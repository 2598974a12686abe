/*
 * Turns a chart's series into XML text and back. On the way out the model is walked series by
 * series and point by point into a byte array, which is then handed over to be saved in one go. On
 * the way in a stream reader moves forward once through the document and collects the series in a
 * local list. The model is touched only after the whole root element has been read, so an error in
 * the last point still changes nothing.
 */
#include "charts/files/ChartXmlFile.h"

#include "charts/files/ExactNumber.h"
#include "charts/files/WholeFile.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ImportLimits.h"
#include "charts/model/SeriesData.h"
#include "config/NumberText.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Shared by the writer and the reader: changing one of these names also makes files written before
// unreadable.
const QString RootElement = QStringLiteral("kestrova-chart");
const QString SeriesElement = QStringLiteral("series");
const QString PointElement = QStringLiteral("point");
const QString GapElement = QStringLiteral("gap");

// The lowest byte is red and comes first: 0x00FF8000 gives "#0080FF".
QString colourText(uint32_t colour)
{
    // 0x00BBGGRR as the web's #RRGGBB.
    return QStringLiteral("#%1%2%3")
        .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Swaps the outer bytes back: "#0080FF" is read as 0x0080FF and returned as 0x00FF8000. A missing
// attribute arrives as empty text and fails the length check.
std::optional<uint32_t> colourFromText(QStringView text)
{
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    bool ok = false;
    const uint rgb = text.sliced(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

class XmlSeriesReader {
public:
    explicit XmlSeriesReader(const QByteArray &bytes) : xml(bytes) {}

    bool read(std::vector<SeriesData> &series, QString &error)
    {
        if (!xml.readNextStartElement() || xml.name() != RootElement)
            return fail(error, QStringLiteral("This is not a Kestrova chart XML file."));
        // Taken as a real number, so a version too large for an int still reaches the "newer
        // Kestrova" message, while 1.5 is refused because truncating changes it.
        const std::optional<double> version = realFromText(xml.attributes().value(QStringLiteral("version")));
        if (!version || *version < 1 || std::trunc(*version) != *version)
            return fail(error, QStringLiteral("The file names no valid version."));
        // Comes before any series is read, so that elements only a newer layout has are not
        // reported as unexpected.
        if (*version > ChartXmlFile::Version)
            return fail(error, QStringLiteral("The file has version %1, written by a newer Kestrova; this one reads "
                                              "chart XML files up to version %2.")
                                   .arg(exactNumberText(*version))
                                   .arg(ChartXmlFile::Version));
        while (xml.readNextStartElement()) {
            if (xml.name() != SeriesElement)
                return fail(error, unexpected());
            // Tested before the next series is parsed, so its points cost no time or memory once
            // the limit is reached.
            if (series.size() == size_t(MaxImportedSeries))
                return fail(error, QStringLiteral("The file holds more than %1 curves; a chart takes at most %1 "
                                                  "from one file.")
                                       .arg(MaxImportedSeries));
            SeriesData data;
            if (!readSeries(data, error))
                return false;
            series.push_back(std::move(data));
        }
        // The loop above ends in the same way at the root's end tag and at malformed XML; only
        // this check tells them apart.
        if (xml.hasError())
            return fail(error, xml.errorString());
        return true;
    }

private:
    // Expects the reader on a series' start tag and, on success, leaves it on the matching end
    // tag, from where read() finds the next series.
    bool readSeries(SeriesData &data, QString &error)
    {
        // Held in a local because the string views taken below point into it.
        const QXmlStreamAttributes attributes = xml.attributes();
        // Set first, since the error messages below name the series by it.
        data.title = attributes.value(QStringLiteral("title")).toString();
        const std::optional<uint32_t> colour = colourFromText(attributes.value(QStringLiteral("colour")));
        if (!colour)
            return fail(error, QStringLiteral("The series \"%1\" has no valid colour.").arg(data.title));
        data.colour = *colour;
        const QStringView visible = attributes.value(QStringLiteral("visible"));
        if (visible != u"true" && visible != u"false")
            return fail(error, QStringLiteral("The series \"%1\" has no valid visibility.").arg(data.title));
        data.visible = visible == u"true";
        // Optional: the X values' kind, the point markers and the steps.
        const QStringView xValues = attributes.value(QStringLiteral("xvalues"));
        // An absent attribute passes and means date-time, which is why the writer leaves it out in
        // that case.
        if (!xValues.isEmpty() && xValues != u"date-time" && xValues != u"numbers")
            return fail(error, QStringLiteral("The series \"%1\" has no valid kind of X values.").arg(data.title));
        data.xIsDateTime = xValues != u"numbers";
        const QStringView markers = attributes.value(QStringLiteral("markers"));
        if (!markers.isEmpty() && markers != u"true" && markers != u"false")
            return fail(error, QStringLiteral("The series \"%1\" has no valid point markers.").arg(data.title));
        data.pointMarkers = markers == u"true";
        const QStringView steps = attributes.value(QStringLiteral("steps"));
        if (!steps.isEmpty() && steps != u"true" && steps != u"false")
            return fail(error, QStringLiteral("The series \"%1\" has no valid line kind.").arg(data.title));
        data.drawnAsSteps = steps == u"true";
        while (xml.readNextStartElement()) {
            const bool gap = xml.name() == GapElement;
            if (!gap && xml.name() != PointElement)
                return fail(error, unexpected());
            const std::optional<double> x = realFromText(xml.attributes().value(QStringLiteral("x")));
            // A gap needs no y; the 0 only fills the field, and the point's null flag marks it as
            // a gap.
            const std::optional<double> y =
                gap ? std::optional<double>(0) : realFromText(xml.attributes().value(QStringLiteral("y")));
            if (!x || !y)
                return fail(error, QStringLiteral("Line %1: a point of \"%2\" has no valid x or y.")
                                       .arg(xml.lineNumber())
                                       .arg(data.title));
            data.points.push_back(ChartPoint{*x, *y, gap});
            // Moves on to the point's end tag. Without this the next readNextStartElement() would
            // stop at that tag and end the series after one point.
            xml.skipCurrentElement();
        }
        return !xml.hasError() || fail(error, xml.errorString());
    }

    QString unexpected() const
    {
        return QStringLiteral("Line %1: unexpected element <%2>.").arg(xml.lineNumber()).arg(xml.name());
    }

    // Always returns false, so callers can set the reason and leave in one statement.
    bool fail(QString &error, const QString &why)
    {
        error = why;
        return false;
    }

    QXmlStreamReader xml;
};

} // namespace

QByteArray ChartXmlFile::toBytes(const ChartModel &model)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(RootElement);
    xml.writeAttribute(QStringLiteral("version"), QString::number(Version));
    for (int i = 0; i < model.seriesCount(); ++i) {
        const ChartSeries &series = *model.series(i);
        xml.writeStartElement(SeriesElement);
        xml.writeAttribute(QStringLiteral("title"), series.title());
        xml.writeAttribute(QStringLiteral("colour"), colourText(series.colour()));
        xml.writeAttribute(QStringLiteral("visible"), series.visible() ? QStringLiteral("true") : QStringLiteral("false"));
        // This and the next two attributes are written only where they differ from what
        // readSeries() assumes when they are absent.
        if (!series.xIsDateTime())
            xml.writeAttribute(QStringLiteral("xvalues"), QStringLiteral("numbers"));
        if (series.pointMarkers())
            xml.writeAttribute(QStringLiteral("markers"), QStringLiteral("true"));
        if (series.drawnAsSteps())
            xml.writeAttribute(QStringLiteral("steps"), QStringLiteral("true"));
        for (int p = 0; p < series.count(); ++p) {
            const ChartPoint &point = series.point(p);
            // An empty element closes itself once its attributes are written, so the
            // writeEndElement() after the loop closes the series.
            xml.writeEmptyElement(point.isNull ? GapElement : PointElement);
            xml.writeAttribute(QStringLiteral("x"), exactNumberText(point.x));
            if (!point.isNull)
                xml.writeAttribute(QStringLiteral("y"), exactNumberText(point.y));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool ChartXmlFile::fromBytes(const QByteArray &bytes, ChartModel &model, QString &error)
{
    std::vector<SeriesData> series;
    XmlSeriesReader reader(bytes);
    if (!reader.read(series, error))
        return false;
    appendSeries(model, series);
    return true;
}

bool ChartXmlFile::read(const QString &path, ChartModel &model, QString &error)
{
    QByteArray bytes;
    if (!WholeFile::read(path, bytes, error))
        return false;
    if (!fromBytes(bytes, model, error)) {
        // Both texts go in with one arg() call, so a "%2" within the path stays as it is. Only
        // parse errors get this prefix; a failure to read the file is passed on unchanged.
        error = QStringLiteral("Cannot load \"%1\". %2").arg(path, error);
        return false;
    }
    return true;
}

bool ChartXmlFile::write(const QString &path, const ChartModel &model, QString &error)
{
    return WholeFile::write(path, toBytes(model), error);
}
