#pragma once

#include <QByteArray>
#include <QString>

class ChartModel;

// Kestrova's XML series layout (".xml"): a <chart> element holding one
// <series> per curve with its title, colour and visibility and its points
// (date-time X in days, Y, gaps). Versioned, described in docs/FILE-FORMATS.md;
// a newer version than this program knows is refused. A failed read leaves
// the model as it was.
class ChartXmlFile {
public:
    static constexpr int Version = 1;

    // Appends the file's series to the model, in file order. On failure
    // returns false with the reason, for the operator, in error.
    static bool read(const QString &path, ChartModel &model, QString &error);
    static bool fromBytes(const QByteArray &bytes, ChartModel &model, QString &error);

    // Writes the whole file or nothing.
    static bool write(const QString &path, const ChartModel &model, QString &error);
    static QByteArray toBytes(const ChartModel &model);
};
