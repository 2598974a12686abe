#include "config/FlagText.h"

std::optional<bool> flagFromText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    bool isNumber = false;
    const int number = word.toInt(&isNumber);
    if (isNumber)
        return number != 0;
    if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("no") || word == QLatin1String("off"))
        return false;
    return std::nullopt;
}
