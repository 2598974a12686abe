#pragma once

#include <QString>

#include <optional>

// How a channel turns the number its registers decode to into an engineering
// value: decoded × scale + offset, in the unit named. The channel file keeps
// the three as "Scale", "ScaleOffset" and "Unit"; a file without them reads
// as scale 1, offset 0 and no unit, which leaves every value as it was.
struct ValueScaling {
    double scale = 1;
    double offset = 0;
    QString unit;

    // False for scale 1 and offset 0: the value stays exactly the decoded one.
    bool changesValue() const { return scale != 1 || offset != 0; }

    bool operator==(const ValueScaling &other) const = default;
};

constexpr double DefaultScale = 1;
constexpr double DefaultScaleOffset = 0;

// A stored scale or offset text ('.' as the decimal point): the default for an
// empty text, nullopt for one that is no number.
std::optional<double> storedScalingNumber(const QString &text, double defaultValue);

// The text a scale or offset is stored as: empty for the default (the key is
// then left out), otherwise the shortest text that reads back as the number.
QString scalingNumberText(double value, double defaultValue);

// Why stored scale and offset texts cannot scale a channel, naming the field;
// empty when they can. A scale of 0 would show every value as the offset.
QString scalingProblem(const QString &scaleText, const QString &offsetText);

// The value axis title of a channel's graph window: its title, or else its unit.
QString valueAxisTitle(const QString &titleName, const QString &unit);
