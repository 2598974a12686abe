#pragma once

#include <QString>

#include <optional>

// The visible window of a chart: left (value) axis and bottom (time, in days)
// axis. Stored in a value file under LeftMin, LeftMax, BottomMin, BottomMax.
struct TZoomWindow {
    double LeftMin = 0;
    double LeftMax = 0;
    double BottomMin = 0;
    double BottomMax = 0;

    bool operator==(const TZoomWindow &other) const = default;

    enum class EmptyKey { CountsAsZero, IsAnError };

    // Reads the four keys. A missing file or a key that is not a number is
    // reported as an "Error" message and gives nullopt.
    static std::optional<TZoomWindow> Read(const QString &path, EmptyKey emptyKey);
    // Writes the four keys in order into an existing file, keeping its other
    // lines in place. A missing or unwritable file is reported and gives false.
    bool Write(const QString &path) const;

    // 15 significant digits, trailing zeros dropped, the locale's decimal separator.
    static QString FloatText(double value);
    static std::optional<double> FloatFromText(const QString &text);
};
