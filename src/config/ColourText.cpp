#include "ColourText.h"

#include <array>

namespace {

struct NamedColour {
    const char *name;
    uint32_t value; // 0x00BBGGRR
};

constexpr std::array<NamedColour, 16> NamedColours{{
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
}};

} // namespace

QString colourToText(uint32_t colour)
{
    for (const NamedColour &named : NamedColours) {
        if (named.value == colour)
            return QString::fromLatin1(named.name);
    }
    return QStringLiteral("0x") + QString::number(colour, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

std::optional<uint32_t> colourFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const NamedColour &named : NamedColours) {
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
