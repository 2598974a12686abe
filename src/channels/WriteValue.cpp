#include "channels/WriteValue.h"

#include "acquisition/modbus/FormatValue.h"
#include "channels/ScalingTexts.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr uint16_t CoilOn = 0xFF00; // Application Protocol V1.1b3, 6.5
constexpr uint16_t CoilOff = 0x0000;

struct RawRange {
    double min;
    double max;
};

// The raw values a type can hold; one register unscaled takes either reading.
RawRange rawRange(ValueType type, bool scaled)
{
    switch (type) {
    case ValueType::S16: return {-32768, scaled ? 32767.0 : 65535.0};
    case ValueType::U16: return {scaled ? 0.0 : -32768.0, 65535};
    case ValueType::S32:
    case ValueType::S32LowWordFirst: return {-2147483648.0, 2147483647.0};
    case ValueType::U32:
    case ValueType::U32LowWordFirst: return {0, 4294967295.0};
    case ValueType::S64:
    // The doubles nearest below 2^63 and 2^64: a scaled raw value stays inside the type.
    case ValueType::S64LowWordFirst: return {-9223372036854775808.0, 9223372036854774784.0};
    case ValueType::U64:
    case ValueType::U64LowWordFirst: return {0, 18446744073709549568.0};
    case ValueType::F64:
    case ValueType::F64LowWordFirst: return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    case ValueType::F32:
    case ValueType::F32LowWordFirst:
    case ValueType::RegisterWrite: break;
    }
    const double largest = std::numeric_limits<float>::max();
    return {-largest, largest};
}

QString numberText(double value)
{
    return QLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

// The warning for a value outside the type's range, in the operator's terms.
QString rangeProblem(const WriteTarget &target, RawRange raw)
{
    const ValueScaling &s = target.scaling;
    if (s.changesValue()) {
        const double a = raw.min * s.scale + s.offset;
        const double b = raw.max * s.scale + s.offset;
        const QString unit = s.unit.isEmpty() ? QString() : QLatin1Char(' ') + s.unit;
        return QStringLiteral("Please enter a value between %1 and %2%3")
            .arg(numberText(std::min(a, b)), numberText(std::max(a, b)), unit);
    }
    if (numberKind(target.type) == NumberKind::Float)
        return QStringLiteral("Please enter a number between %1 and %2").arg(numberText(raw.min), numberText(raw.max));
    if (registerCount(target.type) == 4) {
        const bool isSigned = numberKind(target.type) == NumberKind::Signed;
        return QStringLiteral("Please enter an integer between %1 and %2")
            .arg(isSigned ? QString::number(std::numeric_limits<int64_t>::min()) : QStringLiteral("0"),
                 isSigned ? QString::number(std::numeric_limits<int64_t>::max())
                          : QString::number(std::numeric_limits<uint64_t>::max()));
    }
    return QStringLiteral("Please enter an integer between %1 and %2")
        .arg(QString::number(qint64(raw.min)), QString::number(qint64(raw.max)));
}

EncodedWrite coilWrite(const QString &typedValue)
{
    EncodedWrite write;
    write.function = ModbusFunction::WriteSingleCoil;
    const QString text = typedValue.trimmed();
    if (text == QLatin1String("1") || text == QLatin1String("0")) {
        write.registers = {text == QLatin1String("1") ? CoilOn : CoilOff};
        write.rawText = text == QLatin1String("1") ? QStringLiteral("on") : QStringLiteral("off");
    } else {
        write.problem = QStringLiteral("Please enter 1 (on) or 0 (off)");
    }
    return write;
}

// An unscaled integer of a 64-bit type, exact to its last digit; nothing for a
// text that is no such integer.
std::optional<uint64_t> exactWhole(const QString &typedValue, ValueType type)
{
    const QString text = typedValue.trimmed();
    bool ok = false;
    if (numberKind(type) == NumberKind::Unsigned) {
        const qulonglong value = text.toULongLong(&ok);
        return ok && !text.startsWith(QLatin1Char('-')) ? std::optional<uint64_t>(value) : std::nullopt;
    }
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<uint64_t>(uint64_t(value)) : std::nullopt; // two's complement
}

EncodedWrite wholeWrite(const WriteTarget &target, uint64_t raw, const QString &rawText)
{
    EncodedWrite write;
    write.function = registerCount(target.type) > 1 ? ModbusFunction::WriteMultipleRegisters
                                                    : ModbusFunction::WriteSingleRegister;
    write.registers = registersOfRaw(target.type, target.byteSwap, raw);
    write.rawText = rawText;
    return write;
}

} // namespace

EncodedWrite encodeWrite(const QString &typedValue, const WriteTarget &target)
{
    if (target.coil)
        return coilWrite(typedValue);

    EncodedWrite write;
    const bool scaled = target.scaling.changesValue();
    const RawRange range = rawRange(target.type, scaled);
    if (!scaled && registerCount(target.type) == 4 && numberKind(target.type) != NumberKind::Float) {
        const std::optional<uint64_t> whole = exactWhole(typedValue, target.type);
        if (!whole) {
            write.problem = rangeProblem(target, range);
            return write;
        }
        const bool isSigned = numberKind(target.type) == NumberKind::Signed;
        return wholeWrite(target, *whole, isSigned ? QString::number(qint64(*whole)) : QString::number(*whole));
    }
    const std::optional<double> typed = typedReal(typedValue);
    const bool isFloat = numberKind(target.type) == NumberKind::Float;
    double raw = typed ? (*typed - target.scaling.offset) / target.scaling.scale : 0;
    if (scaled && !isFloat)
        raw = std::round(raw);
    if (!typed || !std::isfinite(raw) || raw < range.min || raw > range.max || (!isFloat && raw != std::floor(raw))) {
        write.problem = rangeProblem(target, range);
        return write;
    }

    if (isFloat) {
        write.function = ModbusFunction::WriteMultipleRegisters;
        if (registerCount(target.type) == 4) {
            write.registers = registersOfRaw(target.type, target.byteSwap, std::bit_cast<uint64_t>(raw));
            write.rawText = QLocale().toString(raw, 'g', QLocale::FloatingPointShortest);
        } else {
            const float value = float(raw);
            write.registers = registersOfRaw(target.type, target.byteSwap, std::bit_cast<uint32_t>(value));
            write.rawText = QLocale().toString(double(value), 'g', 9);
        }
        return write;
    }
    // Negative values as their two's complement; a scaled 64-bit raw value is
    // within the doubles' range and rounded above.
    if (numberKind(target.type) == NumberKind::Unsigned && raw >= 9223372036854775808.0)
        return wholeWrite(target, uint64_t(raw), QString::number(uint64_t(raw)));
    const auto whole = qint64(raw);
    return wholeWrite(target, uint64_t(whole), QString::number(whole));
}

QString rawValueText(const EncodedWrite &write)
{
    // The warning says which values fit when the operator writes.
    if (!write.problem.isEmpty())
        return QStringLiteral("nothing: no value of this type");
    QStringList words;
    for (const uint16_t word : write.registers)
        words << QStringLiteral("0x%1").arg(QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper());
    return QStringLiteral("Raw %1 (%2 %3)")
        .arg(write.rawText, write.registers.size() == 1 ? QStringLiteral("register") : QStringLiteral("registers"),
             words.join(QLatin1Char(' ')));
}
