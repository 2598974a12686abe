#pragma once

#include "charts/model/ChartSettings.h"

#include <QByteArray>
#include <QString>

class ChartModel;

// Kestrova's own chart file (".tee"): every series with its title, colour,
// visibility and points (gaps included), and the chart's settings and zoom.
// A little-endian binary layout led by a magic text and a version number;
// docs/FILE-FORMATS.md describes it. A file of a newer version than this
// program knows is refused, and so is anything malformed: a failed read
// leaves the model and the settings as they were.
class ChartFile {
public:
    static constexpr quint32 Version = 1;

    // Replaces the model's series with the file's and fills settings. On
    // failure returns false with the reason, for the operator, in error.
    static bool read(const QString &path, ChartModel &model, ChartSettings &settings, QString &error);
    static bool fromBytes(const QByteArray &bytes, ChartModel &model, ChartSettings &settings, QString &error);

    // Writes the whole file or nothing (an existing file stays as it was on failure).
    static bool write(const QString &path, const ChartModel &model, const ChartSettings &settings, QString &error);
    static QByteArray toBytes(const ChartModel &model, const ChartSettings &settings);
};
