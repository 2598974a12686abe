#include "acquisition/modbus/FormatValue.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr uint64_t PowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int MaxFloatDecimals = 6;   // the value-format list runs from "0" to "0.000000"
constexpr int MaxIntegerDecimals = 4; // integer types imply a decimal point for indexes 1 to 4 only
constexpr double WholeFloats = 4503599627370496.0; // 2^52: every double from here on is a whole number

// digits: the decimal digits of a non-negative whole number scaled by 10^decimals.
QString fixedPointText(bool negative, QString digits, int decimals, QChar decimalSeparator)
{
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
        digits.insert(digits.size() - decimals, decimalSeparator);
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// The double nearest to digits × 10^-decimals (correctly rounded, as reading
// the text would give), without going through the text itself.
double fixedPointValue(bool negative, const QString &digits, int decimals)
{
    const QByteArray number = digits.toLatin1() + 'e' + QByteArray::number(-decimals);
    double magnitude = 0;
    std::from_chars(number.constData(), number.constData() + number.size(), magnitude);
    return negative ? -magnitude : magnitude;
}

Sample fixedPointSample(double time, bool negative, const QString &digits, int decimals, QChar decimalSeparator)
{
    return Sample{time, fixedPointValue(negative, digits, decimals),
                  fixedPointText(negative, digits, decimals, decimalSeparator)};
}

// Shifting the decimal point of the exact integer gives what scaling by 10^-k
// and rounding to k decimals gives, without rounding noise, to the last digit
// of a 64-bit value.
Sample integerSample(double time, bool negative, uint64_t magnitude, int formatIndex, QChar decimalSeparator)
{
    const int decimals = formatIndex >= 1 && formatIndex <= MaxIntegerDecimals ? formatIndex : 0;
    return fixedPointSample(time, negative, QString::number(magnitude), decimals, decimalSeparator);
}

Sample signedSample(double time, int64_t value, int formatIndex, QChar decimalSeparator)
{
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    return integerSample(time, value < 0, magnitude, formatIndex, decimalSeparator);
}

// The digits of |value| rounded to `decimals` places, halves away from zero,
// worked out exactly: the whole part as an integer, the fraction times 10^k with
// its rounding error (fma) deciding a half.
QString roundedDigits(double magnitude, int decimals)
{
    const QString zeros(decimals, QLatin1Char('0'));
    if (magnitude >= WholeFloats)
        return QString::number(magnitude, 'f', 0) + zeros;
    uint64_t whole = uint64_t(magnitude);
    const double fraction = magnitude - double(whole); // exact
    const double scale = double(PowersOfTen[decimals]);
    const double product = fraction * scale;
    const double error = std::fma(fraction, scale, -product); // product + error is exact
    uint64_t steps = uint64_t(product);
    const double rest = product - double(steps); // exact
    if (rest > 0.5 || (rest == 0.5 && error >= 0))
        ++steps;
    if (steps == PowersOfTen[decimals]) {
        ++whole;
        steps = 0;
    }
    if (decimals == 0)
        return QString::number(whole);
    const QString fractionDigits = QString::number(steps).rightJustified(decimals, QLatin1Char('0'));
    return whole == 0 ? fractionDigits : QString::number(whole) + fractionDigits;
}

Sample realSample(double time, double value, int formatIndex, QChar decimalSeparator)
{
    if (std::isnan(value))
        return Sample{time, value, QStringLiteral("NAN")};
    if (std::isinf(value))
        return Sample{time, value, value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF")};
    // An index outside the list formats like its first entry, "0".
    const int decimals = formatIndex >= 0 && formatIndex <= MaxFloatDecimals ? formatIndex : 0;
    const QString digits = roundedDigits(std::fabs(value), decimals);
    // What rounds to zero shows no sign.
    const bool negative = value < 0 && digits.count(QLatin1Char('0')) != digits.size();
    return fixedPointSample(time, negative, digits, decimals, decimalSeparator);
}

uint16_t registerAt(const uint8_t *data, int index, bool byteSwap)
{
    const uint8_t first = data[2 * index];
    const uint8_t second = data[2 * index + 1];
    return byteSwap ? uint16_t(second << 8 | first) : uint16_t(first << 8 | second);
}

} // namespace

Sample decodeSample(double time, uint64_t raw, ValueType type, int decimalsIndex, QChar decimalSeparator)
{
    switch (type) {
    case ValueType::S16: return signedSample(time, int16_t(raw & 0xFFFF), decimalsIndex, decimalSeparator);
    case ValueType::U16: return integerSample(time, false, raw & 0xFFFF, decimalsIndex, decimalSeparator);
    case ValueType::S32:
    case ValueType::S32LowWordFirst: return signedSample(time, int32_t(raw), decimalsIndex, decimalSeparator);
    case ValueType::U32:
    case ValueType::U32LowWordFirst:
        return integerSample(time, false, raw & 0xFFFFFFFF, decimalsIndex, decimalSeparator);
    case ValueType::S64:
    case ValueType::S64LowWordFirst: return signedSample(time, int64_t(raw), decimalsIndex, decimalSeparator);
    case ValueType::U64:
    case ValueType::U64LowWordFirst: return integerSample(time, false, raw, decimalsIndex, decimalSeparator);
    case ValueType::F32:
    case ValueType::F32LowWordFirst:
        return realSample(time, double(std::bit_cast<float>(uint32_t(raw))), decimalsIndex, decimalSeparator);
    case ValueType::F64:
    case ValueType::F64LowWordFirst:
        return realSample(time, std::bit_cast<double>(raw), decimalsIndex, decimalSeparator);
    case ValueType::RegisterWrite: break; // a register write carries no value
    }
    return Sample{time, std::numeric_limits<double>::quiet_NaN(), QString()};
}

double decodedNumber(uint64_t raw, ValueType type)
{
    switch (type) {
    case ValueType::S16: return int16_t(raw & 0xFFFF);
    case ValueType::U16: return double(raw & 0xFFFF);
    case ValueType::S32:
    case ValueType::S32LowWordFirst: return int32_t(raw);
    case ValueType::U32:
    case ValueType::U32LowWordFirst: return double(raw & 0xFFFFFFFF);
    case ValueType::S64:
    case ValueType::S64LowWordFirst: return double(int64_t(raw));
    case ValueType::U64:
    case ValueType::U64LowWordFirst: return double(raw);
    case ValueType::F32:
    case ValueType::F32LowWordFirst: return std::bit_cast<float>(uint32_t(raw));
    case ValueType::F64:
    case ValueType::F64LowWordFirst: return std::bit_cast<double>(raw);
    case ValueType::RegisterWrite: break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

Sample scaledSample(double time, uint64_t raw, ValueType type, int decimalsIndex, const ValueScaling &scaling,
                    QChar decimalSeparator)
{
    if (!scaling.changesValue() || type == ValueType::RegisterWrite)
        return decodeSample(time, raw, type, decimalsIndex, decimalSeparator);
    return realSample(time, decodedNumber(raw, type) * scaling.scale + scaling.offset, decimalsIndex,
                      decimalSeparator);
}

QList<uint16_t> registersOfRaw(ValueType type, bool byteSwap, uint64_t raw)
{
    const int count = registerCount(type);
    QList<uint16_t> words(count);
    for (int i = 0; i < count; ++i) {
        const uint16_t word = uint16_t(raw >> (16 * i)); // from the least significant word on
        words[isLowWordFirst(type) ? i : count - 1 - i] = byteSwap ? uint16_t(word << 8 | word >> 8) : word;
    }
    return words;
}

uint64_t registersRaw(ValueType type, bool byteSwap, const uint8_t *data)
{
    const int count = registerCount(type);
    const bool lowFirst = isLowWordFirst(type);
    uint64_t raw = 0;
    for (int i = 0; i < count; ++i)
        raw = raw << 16 | registerAt(data, lowFirst ? count - 1 - i : i, byteSwap);
    return raw;
}
