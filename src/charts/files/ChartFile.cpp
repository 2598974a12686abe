/*
 * Converts a chart model and its settings to one binary layout and back: magic, version, settings,
 * series count, then each series with its points, all numbers little-endian. Writer and Reader
 * know only single fields, so the order of calls in toBytes and fromBytes is the format, and the
 * two must change together. Loading fills local copies first and replaces the caller's model and
 * settings only after the whole file has passed its checks. read and write add the disk access
 * through WholeFile.
 */
#include "charts/files/ChartFile.h"

#include "charts/files/WholeFile.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ImportLimits.h"
#include "charts/model/SeriesData.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const QByteArray Magic = QByteArrayLiteral("KSTVCHRT");
constexpr quint8 GapFlag = 0x01;
// Series flags.
constexpr quint8 VisibleFlag = 0x01;
// Inverted on purpose of the layout: a clear bit means that x is a date and time.
constexpr quint8 PlainXFlag = 0x02;
constexpr quint8 MarkersFlag = 0x04;
constexpr quint8 StepsFlag = 0x08;
// fromBytes rejects a series with a bit outside this mask, so a new flag has to be added here as
// well.
constexpr quint8 KnownSeriesFlags = VisibleFlag | PlainXFlag | MarkersFlag | StepsFlag;
// x, y and the gap flag: 17 bytes per point. The size check in fromBytes relies on this matching
// what toBytes writes.
constexpr qsizetype PointBytes = 8 + 8 + 1;
// Value labels show at most the digits a double holds; -1 is the general format.
// -1: general number format; -2: whole numbers in digit groups.
constexpr qint32 FewestAxisDecimals = -2;
constexpr qint32 MostAxisDecimals = 15;

class Writer {
public:
    QByteArray bytes;

    void u8(quint8 value) { bytes.append(char(value)); }
    void u32(quint32 value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    }
    void i32(qint32 value) { u32(quint32(value)); }
    // The bit pattern is stored, not a decimal text, so each value comes back exactly.
    void f64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        char raw[8];
        qToLittleEndian(bits, raw);
        bytes.append(raw, 8);
    }
    void text(const QString &value)
    {
        // The length counts UTF-8 bytes, not characters: "é" is stored as length 2 and two bytes.
        const QByteArray utf8 = value.toUtf8();
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }
};

// Reads the layout; the first short or malformed field stops every further read.
class Reader {
public:
    // Keeps a reference, so the byte array must outlive the reader.
    explicit Reader(const QByteArray &bytes) : data(bytes) {}

    bool failed = false;

    qsizetype remaining() const { return data.size() - pos; }
    // All reads go through here, and nothing else moves the position. Once failed is set it stays
    // set and later reads yield zeros or empty text, so callers can read a run of fields and check
    // once. A negative count can arise where qsizetype has 32 bits and a stored length exceeds its
    // range.
    bool take(qsizetype count, const char *&raw)
    {
        if (failed || count < 0 || remaining() < count) {
            failed = true;
            return false;
        }
        raw = data.constData() + pos;
        pos += count;
        return true;
    }
    quint8 u8()
    {
        const char *raw = nullptr;
        return take(1, raw) ? quint8(*raw) : 0;
    }
    quint32 u32()
    {
        const char *raw = nullptr;
        return take(4, raw) ? qFromLittleEndian<quint32>(raw) : 0;
    }
    qint32 i32() { return qint32(u32()); }
    double f64()
    {
        const char *raw = nullptr;
        if (!take(8, raw))
            return 0;
        const quint64 bits = qFromLittleEndian<quint64>(raw);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    // Accepts just 0 and 1; a larger byte marks the data as failed.
    bool flag()
    {
        const quint8 value = u8();
        if (value > 1)
            failed = true;
        return value == 1;
    }
    QString text()
    {
        const quint32 size = u32();
        const char *raw = nullptr;
        // The length is checked against the remaining bytes before a string is built, so a false
        // length cannot cause a huge allocation.
        if (!take(qsizetype(size), raw))
            return QString();
        return QString::fromUtf8(raw, qsizetype(size));
    }

private:
    const QByteArray &data;
    qsizetype pos = 0;
};

// Settings no chart can have: a value label of millions of digits, a tick step that
// is no step, a window beyond the axis.
bool possibleSettings(const ChartSettings &settings)
{
    const ZoomWindow &zoom = settings.zoom;
    return settings.leftAxisDecimals >= FewestAxisDecimals && settings.leftAxisDecimals <= MostAxisDecimals &&
           std::isfinite(settings.leftAxisIncrement) && settings.leftAxisIncrement > 0 && std::isfinite(zoom.leftMin) &&
           std::isfinite(zoom.leftMax) && std::isfinite(zoom.bottomMin) && std::isfinite(zoom.bottomMax);
}

// A visible series with date-time x and markers but no steps gives 0x01 | 0x04 = 0x05.
quint8 seriesFlags(const ChartSeries &series)
{
    return quint8((series.visible() ? VisibleFlag : 0) | (series.xIsDateTime() ? 0 : PlainXFlag) |
                  (series.pointMarkers() ? MarkersFlag : 0) | (series.drawnAsSteps() ? StepsFlag : 0));
}

} // namespace

QByteArray ChartFile::toBytes(const ChartModel &model, const ChartSettings &settings)
{
    Writer out;
    out.bytes.append(Magic);
    out.u32(Version);
    out.u32(settings.backgroundColour);
    out.u32(settings.axisColour);
    out.u32(settings.gridColour);
    out.u32(settings.labelColour);
    out.text(settings.leftAxisTitle);
    out.i32(settings.leftAxisDecimals);
    out.f64(settings.leftAxisIncrement);
    out.text(settings.bottomAxisDateTimeFormat);
    out.u8(settings.legendVisible);
    out.u8(settings.leftAxisAutomatic);
    out.u8(settings.bottomAxisAutomatic);
    out.f64(settings.zoom.leftMin);
    out.f64(settings.zoom.leftMax);
    out.f64(settings.zoom.bottomMin);
    out.f64(settings.zoom.bottomMax);
    out.u32(quint32(model.seriesCount()));
    for (int i = 0; i < model.seriesCount(); ++i) {
        const ChartSeries &series = *model.series(i);
        out.text(series.title());
        out.u32(series.colour());
        out.u8(seriesFlags(series));
        out.u32(quint32(series.count()));
        // Room for all points at once, 1700 bytes for 100 points, instead of growing while they
        // are appended.
        out.bytes.reserve(out.bytes.size() + series.count() * PointBytes);
        for (int p = 0; p < series.count(); ++p) {
            const ChartPoint &point = series.point(p);
            out.f64(point.x);
            // A gap stores 0 for y, so whatever value the point holds does not reach the file; the
            // flag byte after it marks the gap.
            out.f64(point.isNull ? 0.0 : point.y);
            out.u8(point.isNull ? GapFlag : 0);
        }
    }
    return out.bytes;
}

// On failure it returns false with error set and leaves model and settings as they were.
bool ChartFile::fromBytes(const QByteArray &bytes, ChartModel &model, ChartSettings &settings, QString &error)
{
    if (!bytes.startsWith(Magic)) {
        error = QStringLiteral("This is not a Kestrova chart file.");
        return false;
    }
    Reader in(bytes);
    const char *skipped = nullptr;
    // Moves past the magic, which startsWith has already compared.
    in.take(Magic.size(), skipped);
    const quint32 version = in.u32();
    if (in.failed) {
        error = QStringLiteral("The chart file is damaged: it ends before its version.");
        return false;
    }
    if (version == 0 || version > Version) {
        error = QStringLiteral("The chart file has version %1, written by a newer Kestrova; this one reads "
                               "chart files up to version %2.")
                    .arg(version)
                    .arg(Version);
        return false;
    }

    // The fields follow the order in toBytes. Failure is not tested after each one, because a
    // failed reader keeps returning zeros.
    ChartSettings read;
    read.backgroundColour = in.u32();
    read.axisColour = in.u32();
    read.gridColour = in.u32();
    read.labelColour = in.u32();
    read.leftAxisTitle = in.text();
    read.leftAxisDecimals = in.i32();
    read.leftAxisIncrement = in.f64();
    read.bottomAxisDateTimeFormat = in.text();
    read.legendVisible = in.flag();
    read.leftAxisAutomatic = in.flag();
    read.bottomAxisAutomatic = in.flag();
    read.zoom.leftMin = in.f64();
    read.zoom.leftMax = in.f64();
    read.zoom.bottomMin = in.f64();
    read.zoom.bottomMax = in.f64();
    if (!in.failed && !possibleSettings(read))
        in.failed = true;

    std::vector<SeriesData> series;
    // The smallest series is an empty title (4 bytes for its length), colour (4), flags (1) and
    // point count (4), together the 13 bytes used below. The count is checked against the file
    // size first, so a damaged count is reported as damage and not as too many series.
    const quint32 seriesCount = in.failed ? 0 : in.u32();
    // Every series takes at least 13 bytes: a count larger than the rest of the file is damage.
    if (!in.failed && qsizetype(seriesCount) * 13 > in.remaining())
        in.failed = true;
    if (!in.failed && seriesCount > quint32(MaxImportedSeries)) {
        error = tooManySeriesText(seriesCount);
        return false;
    }
    for (quint32 s = 0; s < seriesCount && !in.failed; ++s) {
        SeriesData data;
        data.title = in.text();
        // Keeps the low 24 bits: 0xFF336699 becomes 0x336699.
        data.colour = in.u32() & 0xFFFFFF;
        const quint8 flags = in.u8();
        if (flags & ~KnownSeriesFlags)
            in.failed = true;
        data.visible = flags & VisibleFlag;
        data.xIsDateTime = !(flags & PlainXFlag);
        data.pointMarkers = flags & MarkersFlag;
        data.drawnAsSteps = flags & StepsFlag;
        const quint32 points = in.u32();
        // Must come before the resize below: a count of 1000 needs 17000 remaining bytes, and a
        // false one stops here before memory is taken for it.
        if (in.failed || qsizetype(points) * PointBytes > in.remaining()) {
            in.failed = true;
            break;
        }
        data.points.resize(points);
        for (ChartPoint &point : data.points) {
            point.x = in.f64();
            point.y = in.f64();
            const quint8 flags = in.u8();
            point.isNull = flags & GapFlag;
        }
        series.push_back(std::move(data));
    }
    // Bytes left after the last series mean that the counts do not match the content, so the file
    // is refused.
    if (!in.failed && in.remaining() != 0)
        in.failed = true;
    if (in.failed) {
        error = QStringLiteral("The chart file is damaged or cut short; nothing was loaded.");
        return false;
    }

    // The checks are done, and this is the first change to the caller's model. Clearing and
    // filling happen within one update pair.
    model.beginUpdate();
    model.clear();
    appendSeries(model, series);
    model.endUpdate();
    settings = read;
    return true;
}

bool ChartFile::read(const QString &path, ChartModel &model, ChartSettings &settings, QString &error)
{
    QByteArray bytes;
    if (!WholeFile::read(path, bytes, error))
        return false;
    if (!fromBytes(bytes, model, settings, error)) {
        // Both arguments are filled in one call, so a "%2" within the path is not taken for a
        // placeholder. An error from WholeFile::read is passed on without this prefix.
        error = QStringLiteral("Cannot load \"%1\". %2").arg(path, error);
        return false;
    }
    return true;
}

// The complete content is built in memory before WholeFile::write is called, whose result and
// error text go back unchanged.
bool ChartFile::write(const QString &path, const ChartModel &model, const ChartSettings &settings, QString &error)
{
    return WholeFile::write(path, toBytes(model, settings), error);
}
