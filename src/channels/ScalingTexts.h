#pragma once

#include "config/ProtocolWords.h"
#include "config/ValueScaling.h"

#include <QString>

// The channel dialog's scaling fields as the operator types them (the locale's
// decimal separator or '.') and as the channel file stores them.

// A number as the operator types it: the locale's decimal separator or '.', an
// optional exponent; nullopt for an empty text or one that is no number.
std::optional<double> typedReal(const QString &typedText);

// A stored scale or offset shown for editing: the default spelled out for an
// empty text, the locale's decimal separator in place of '.'.
QString typedScalingText(const QString &storedText, double defaultValue);
// A number shown for editing, as typedScalingText shows it.
QString typedScalingText(double value);

// A typed scale or offset as the channel file stores it: empty for the default,
// the shortest text of the number with '.'; a text that is no number stays as
// typed, for the check to refuse it naming the field.
QString storedScalingText(const QString &typedText, double defaultValue);

// The live preview of the scaling: "raw 16384 → 10.00 bar" for the number
// 16384 read as the value type (the register count of a 4–20 mA input, for
// instance), with the value-format index's decimals; a bit channel shows that
// it is not scaled, and texts that are no scaling say so.
QString scalingPreviewText(ModbusFunction function, ValueType type, int decimalsIndex, const QString &scaleText,
                           const QString &offsetText, const QString &unit);
