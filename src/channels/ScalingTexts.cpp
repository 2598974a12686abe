/*
 * Converts a scale or offset between the text an operator edits and the text a channel file holds,
 * and works one raw value through a scaling as a preview. The preview first brings the typed texts
 * into stored form and checks that form, so it judges what would be saved. Text that is no number
 * is handed on as text rather than replaced by a default.
 */
#include "channels/ScalingTexts.h"

#include "acquisition/modbus/FormatValue.h"
#include "config/NumberText.h"

#include <QLocale>

#include <bit>

namespace {

constexpr int PreviewRaw = 16384;

std::optional<double> typedNumber(const QString &typedText, double defaultValue)
{
    if (typedText.trimmed().isEmpty())
        return defaultValue;
    return typedReal(typedText);
}

// The register content that stands for PreviewRaw in the type.
uint64_t previewRegisters(ValueType type)
{
    if (numberKind(type) != NumberKind::Float)
        return uint64_t(PreviewRaw);
    // A float type needs the number's bit pattern: 16384 becomes 0x46800000 in 32 bits, whereas
    // the plain integer read as float bits would be almost zero.
    return registerCount(type) == 4 ? std::bit_cast<uint64_t>(double(PreviewRaw))
                                    : std::bit_cast<uint32_t>(float(PreviewRaw));
}

} // namespace

std::optional<double> typedReal(const QString &typedText)
{
    const QString text = typedText.trimmed();
    // The locale's separator goes first: with a decimal comma 1,5 is read here, and 1.5 still has
    // the second attempt.
    if (const std::optional<double> local = realFromText(text, localeDecimalSeparator()))
        return local;
    return realFromText(text);
}

QString typedScalingText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    text.replace(QLatin1Char('.'), localeDecimalSeparator());
    return text;
}

QString typedScalingText(const QString &storedText, double defaultValue)
{
    const std::optional<double> value = storedScalingNumber(storedText, defaultValue);
    return value ? typedScalingText(*value) : storedText;
}

QString storedScalingText(const QString &typedText, double defaultValue)
{
    const std::optional<double> value = typedNumber(typedText, defaultValue);
    return value ? scalingNumberText(*value, defaultValue) : typedText.trimmed();
}

QString scalingPreviewText(ModbusFunction function, ValueType type, int decimalsIndex, const QString &scaleText,
                           const QString &offsetText, const QString &unit)
{
    if (readsBits(function))
        return QStringLiteral("bits are shown as 0 and 1, not scaled");
    const QString scale = storedScalingText(scaleText, DefaultScale);
    const QString offset = storedScalingText(offsetText, DefaultScaleOffset);
    if (const QString problem = scalingProblem(scale, offset); !problem.isEmpty())
        return problem;
    ValueScaling scaling;
    scaling.scale = storedScalingNumber(scale, DefaultScale).value_or(DefaultScale);
    scaling.offset = storedScalingNumber(offset, DefaultScaleOffset).value_or(DefaultScaleOffset);
    const Sample sample =
        scaledSample(0, previewRegisters(type), type, decimalsIndex, scaling, localeDecimalSeparator());
    const QString shown = unit.isEmpty() ? sample.text : sample.text + QLatin1Char(' ') + unit;
    // The scaled text goes in last, so a unit that contains something like %1 is not taken for a
    // placeholder.
    return QStringLiteral("raw %1 → %2").arg(PreviewRaw).arg(shown);
}
