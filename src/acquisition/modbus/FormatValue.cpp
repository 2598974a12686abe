#include "acquisition/modbus/FormatValue.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double PowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int MaxFloatDecimals = 6;   // the value-format list runs from "0" to "0.000000"
constexpr int MaxIntegerDecimals = 4; // integer types imply a decimal point for indexes 1 to 4 only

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

// steps: a whole number of 10^-decimals, exact in a double. Dividing two exact
// doubles gives the double nearest to the quotient, which is the number the text
// spells, so the value is what reading the text would give, without reading it.
double fixedPointValue(bool negative, double steps, int decimals)
{
    const double magnitude = steps / PowersOfTen[decimals];
    return negative ? -magnitude : magnitude;
}

Sample integerSample(double time, int64_t value, int formatIndex, QChar decimalSeparator)
{
    // Shifting the decimal point of the exact integer gives what scaling by
    // 10^-k and rounding to k decimals gives, without rounding noise.
    const int decimals = formatIndex >= 1 && formatIndex <= MaxIntegerDecimals ? formatIndex : 0;
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    return Sample{time, fixedPointValue(value < 0, double(magnitude), decimals),
                  fixedPointText(value < 0, QString::number(magnitude), decimals, decimalSeparator)};
}

// A real number rounded to the index's decimals (an index outside the list
// formats like its first entry, "0"); halves round away from zero.
Sample realSample(double time, double value, int formatIndex, QChar decimalSeparator)
{
    if (std::isnan(value))
        return Sample{time, value, QStringLiteral("NAN")};
    if (std::isinf(value))
        return Sample{time, value, value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF")};
    const int decimals = formatIndex >= 0 && formatIndex <= MaxFloatDecimals ? formatIndex : 0;
    const double scaled = std::round(std::fabs(value) * PowersOfTen[decimals]);
    const bool negative = value < 0 && scaled != 0;
    return Sample{time, fixedPointValue(negative, scaled, decimals),
                  fixedPointText(negative, QString::number(scaled, 'f', 0), decimals, decimalSeparator)};
}

// A float times 10^6 is exact in a double (24 + 14 mantissa bits), so the
// rounding sees the float's true value.
Sample floatSample(double time, float value, int formatIndex, QChar decimalSeparator)
{
    return realSample(time, double(value), formatIndex, decimalSeparator);
}

} // namespace

Sample decodeSample(double time, uint32_t raw, ValueType type, int decimalsIndex, QChar decimalSeparator)
{
    switch (type) {
    case ValueType::S16: return integerSample(time, int16_t(raw & 0xFFFF), decimalsIndex, decimalSeparator);
    case ValueType::U16: return integerSample(time, raw & 0xFFFF, decimalsIndex, decimalSeparator);
    case ValueType::S32:
    case ValueType::S32LowWordFirst: return integerSample(time, int32_t(raw), decimalsIndex, decimalSeparator);
    case ValueType::U32:
    case ValueType::U32LowWordFirst: return integerSample(time, raw, decimalsIndex, decimalSeparator);
    case ValueType::F32: return floatSample(time, std::bit_cast<float>(raw), decimalsIndex, decimalSeparator);
    case ValueType::RegisterWrite: break; // a register write carries no value
    }
    return Sample{time, std::numeric_limits<double>::quiet_NaN(), QString()};
}

double decodedNumber(uint32_t raw, ValueType type)
{
    switch (type) {
    case ValueType::S16: return int16_t(raw & 0xFFFF);
    case ValueType::U16: return raw & 0xFFFF;
    case ValueType::S32:
    case ValueType::S32LowWordFirst: return int32_t(raw);
    case ValueType::U32:
    case ValueType::U32LowWordFirst: return raw;
    case ValueType::F32: return std::bit_cast<float>(raw);
    case ValueType::RegisterWrite: break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

Sample scaledSample(double time, uint32_t raw, ValueType type, int decimalsIndex, const ValueScaling &scaling,
                    QChar decimalSeparator)
{
    if (!scaling.changesValue() || type == ValueType::RegisterWrite)
        return decodeSample(time, raw, type, decimalsIndex, decimalSeparator);
    return realSample(time, decodedNumber(raw, type) * scaling.scale + scaling.offset, decimalsIndex,
                      decimalSeparator);
}

QList<uint16_t> registersOfRaw(ValueType type, uint32_t raw)
{
    const uint16_t high = uint16_t(raw >> 16);
    const uint16_t low = uint16_t(raw);
    if (!isTwoRegisterType(type))
        return {low};
    return isLowWordFirst(type) ? QList<uint16_t>{low, high} : QList<uint16_t>{high, low};
}

uint32_t registerPairRaw(ValueType type, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3)
{
    const uint32_t first = uint32_t(d0) << 8 | d1;
    const uint32_t second = uint32_t(d2) << 8 | d3;
    return isLowWordFirst(type) ? second << 16 | first : first << 16 | second;
}
