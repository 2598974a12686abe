/*
 * Converts and checks the stored texts of a channel's scale and offset, with an empty text
 * standing for the default in both directions.
 */
#include "config/ValueScaling.h"

#include "config/NumberText.h"

#include <QLocale>

std::optional<double> storedScalingNumber(const QString &text, double defaultValue)
{
    const QString trimmed = text.trimmed();
    // Blanks alone count as empty and give the default, not nullopt.
    if (trimmed.isEmpty())
        return defaultValue;
    return realFromText(trimmed);
}

QString scalingNumberText(double value, double defaultValue)
{
    if (value == defaultValue)
        return QString();
    // The shortest form keeps 0.1 as "0.1" instead of a long row of digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString scalingProblem(const QString &scaleText, const QString &offsetText)
{
    const std::optional<double> scale = storedScalingNumber(scaleText, DefaultScale);
    if (!scale)
        return QStringLiteral("The Scale \"%1\" is not a number.").arg(scaleText);
    // An empty Scale has already become 1 here, so only a typed zero is refused.
    if (*scale == 0)
        return QStringLiteral("The Scale must not be 0: every value would read as the offset.");
    if (!storedScalingNumber(offsetText, DefaultScaleOffset))
        return QStringLiteral("The Scale Offset \"%1\" is not a number.").arg(offsetText);
    return QString();
}

QString valueAxisTitle(const QString &titleName, const QString &unit)
{
    return titleName.isEmpty() ? unit : titleName;
}
