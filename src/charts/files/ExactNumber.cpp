#include "charts/files/ExactNumber.h"

#include <array>
#include <charconv>
#include <cmath>

QString exactNumberText(double value)
{
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

std::optional<double> exactNumberFromText(QStringView text)
{
    constexpr qsizetype MaxLength = 40;
    if (text.isEmpty() || text.size() > MaxLength)
        return std::nullopt;
    std::array<char, MaxLength> buffer{};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7F)
            return std::nullopt;
        buffer[size_t(i)] = char(c);
    }
    double value = 0;
    const char *end = buffer.data() + text.size();
    const auto [stop, error] = std::from_chars(buffer.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
