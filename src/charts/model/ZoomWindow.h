#pragma once

#include <QString>

#include <optional>

// The visible window of a chart: left (value) axis and bottom (time, in days)
// axis. Stored in a value file under leftMin, leftMax, bottomMin, bottomMax.
struct ZoomWindow {
    double leftMin = 0;
    double leftMax = 0;
    double bottomMin = 0;
    double bottomMax = 0;

    bool operator==(const ZoomWindow &other) const = default;

    enum class EmptyKey { CountsAsZero, IsAnError };

    // Reads the four keys. A missing file or a key that is not a number is
    // reported as an "Error" message and gives nullopt.
    static std::optional<ZoomWindow> read(const QString &path, EmptyKey emptyKey);
    // Writes the four keys in order into an existing file, keeping its other
    // lines in place. A missing or unwritable file is reported and gives false.
    bool write(const QString &path) const;

    // 15 significant digits, trailing zeros dropped, the locale's decimal separator.
    static QString floatText(double value);
    static std::optional<double> floatFromText(const QString &text);
};
