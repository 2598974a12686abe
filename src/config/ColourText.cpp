#include "config/ColourText.h"

#include "config/NamedColours.h"

#include <array>

namespace {

struct ColourName {
    const char *name;
    uint32_t value; // 0x00BBGGRR
};

constexpr std::array<ColourName, 16> NamedColours{{
    {"clBlack", NamedColour::Black},   {"clMaroon", NamedColour::Maroon},   {"clGreen", NamedColour::Green},
    {"clOlive", NamedColour::Olive},   {"clNavy", NamedColour::Navy},       {"clPurple", NamedColour::Purple},
    {"clTeal", NamedColour::Teal},     {"clGray", NamedColour::Gray},       {"clSilver", NamedColour::Silver},
    {"clRed", NamedColour::Red},       {"clLime", NamedColour::Lime},       {"clYellow", NamedColour::Yellow},
    {"clBlue", NamedColour::Blue},     {"clFuchsia", NamedColour::Fuchsia}, {"clAqua", NamedColour::Aqua},
    {"clWhite", NamedColour::White},
}};

} // namespace

QString colourToText(uint32_t colour)
{
    for (const ColourName &named : NamedColours) {
        if (named.value == colour)
            return QString::fromLatin1(named.name);
    }
    return QStringLiteral("0x") + QString::number(colour, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

std::optional<uint32_t> colourFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const ColourName &named : NamedColours) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    }

    bool ok = false;
    uint value = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        // toUInt would also take a sign or a second prefix; a colour has neither.
        for (const QChar ch : digits) {
            if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch))
                return std::nullopt;
        }
        value = digits.toUInt(&ok, 16);
    } else {
        for (const QChar ch : trimmed) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
        }
        value = trimmed.toUInt(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}
