/*
 * Formats a double with std::to_chars into a stack buffer, falling back to 17 significant digits
 * should that report an error.
 */
#include "charts/files/ExactNumber.h"

#include <array>
#include <charconv>

QString exactNumberText(double value)
{
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}
