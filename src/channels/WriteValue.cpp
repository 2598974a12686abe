#include "channels/WriteValue.h"

#include "acquisition/modbus/FormatValue.h"
#include "channels/ScalingTexts.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <limits>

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
    case ValueType::F32:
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
    if (target.type == ValueType::F32)
        return QStringLiteral("Please enter a number between %1 and %2").arg(numberText(raw.min), numberText(raw.max));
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

} // namespace

EncodedWrite encodeWrite(const QString &typedValue, const WriteTarget &target)
{
    if (target.coil)
        return coilWrite(typedValue);

    EncodedWrite write;
    const bool scaled = target.scaling.changesValue();
    const RawRange range = rawRange(target.type, scaled);
    const std::optional<double> typed = typedReal(typedValue);
    const bool isFloat = target.type == ValueType::F32;
    double raw = typed ? (*typed - target.scaling.offset) / target.scaling.scale : 0;
    if (scaled && !isFloat)
        raw = std::round(raw);
    if (!typed || !std::isfinite(raw) || raw < range.min || raw > range.max || (!isFloat && raw != std::floor(raw))) {
        write.problem = rangeProblem(target, range);
        return write;
    }

    if (isFloat) {
        const float value = float(raw);
        write.function = ModbusFunction::WriteMultipleRegisters;
        write.registers = registersOfRaw(target.type, std::bit_cast<uint32_t>(value));
        write.rawText = QLocale().toString(double(value), 'g', 9);
        return write;
    }
    const auto whole = qint64(raw);
    write.function = isTwoRegisterType(target.type) ? ModbusFunction::WriteMultipleRegisters
                                                    : ModbusFunction::WriteSingleRegister;
    write.registers = registersOfRaw(target.type, uint32_t(whole)); // negative values as their two's complement
    write.rawText = QString::number(whole);
    return write;
}

QString rawValueText(const EncodedWrite &write)
{
    // The warning says which values fit when the operator writes.
    if (!write.problem.isEmpty())
        return QStringLiteral("nothing: no value of this type");
    QStringList words;
    for (const uint16_t word : write.registers)
        words << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Raw %1 (%2 %3)")
        .arg(write.rawText, write.registers.size() == 1 ? QStringLiteral("register") : QStringLiteral("registers"),
             words.join(QLatin1Char(' ')));
}
