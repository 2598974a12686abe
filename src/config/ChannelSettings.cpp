#include "config/ChannelSettings.h"

#include "config/ConfIni.h"
#include "config/NodeId.h"
#include "config/NumberText.h"
#include "config/TypedNumbers.h"

#include <limits>

namespace {

// Collects the first conversion problem; later ones would only repeat the
// same kind of message.
class ConversionErrors {
public:
    void report(const QString &text, const QString &field, const QString &problem)
    {
        if (first.isEmpty())
            first = QStringLiteral("\"%1\" is not %2 for the %3.").arg(text, problem, field);
    }
    void reportRange(const QString &text, const QString &field, qint64 min, qint64 max)
    {
        report(text, field, QStringLiteral("an allowed value (%1 to %2)").arg(min).arg(max));
    }
    QString first;
};

// A time in milliseconds, from a text in seconds (powerOfTen 3) or in
// milliseconds (powerOfTen 0); from 0 to maxMs.
uint64_t milliseconds(const QString &text, QChar separator, int powerOfTen, qint64 maxMs, const QString &field,
                      ConversionErrors &errors)
{
    const std::optional<qint64> value = truncatedDecimal(text, separator, powerOfTen);
    if (!value) {
        errors.report(text, field, QStringLiteral("a valid number"));
        return 0;
    }
    if (*value < 0 || *value > maxMs) {
        errors.reportRange(text, field, 0, maxMs);
        return 0;
    }
    return static_cast<uint64_t>(*value);
}

int integer(const QString &text, const QString &field, ConversionErrors &errors)
{
    const std::optional<int> value = integerFromText(text);
    if (!value) {
        errors.report(text, field, QStringLiteral("a valid integer"));
        return 0;
    }
    return *value;
}

int32_t offset(const QString &text, QChar separator, ConversionErrors &errors)
{
    const std::optional<qint64> value = truncatedDecimal(text, separator);
    if (!value) {
        errors.report(text, QStringLiteral("offset"), QStringLiteral("a valid number"));
        return 0;
    }
    if (*value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max()) {
        errors.reportRange(text, QStringLiteral("offset"), std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
        return 0;
    }
    return static_cast<int32_t>(*value);
}

// A scale or offset; the default when it is no number (scale 0 is refused by
// channelValueProblem).
double scalingNumber(const QString &text, double defaultValue, const QString &field, ConversionErrors &errors)
{
    const std::optional<double> value = storedScalingNumber(text, defaultValue);
    if (!value) {
        errors.report(text, field, QStringLiteral("a valid number"));
        return defaultValue;
    }
    return *value;
}

} // namespace

int32_t quantityForValueType(ValueType type)
{
    return registerCount(type);
}

int32_t answerDataBytes(ModbusFunction function, int32_t quantity)
{
    return readsBits(function) ? (quantity + 7) / 8 : 2 * quantity;
}

int32_t expectedResponseLength(SerialProtocol protocol, CommType commType, ModbusFunction function, int32_t quantity)
{
    // Around the data: slave, function, byte count and the check; in ASCII as two
    // hex digits each between ":" and CR LF; for Modbus TCP the 7-byte header.
    const int32_t dataBytes = answerDataBytes(function, quantity);
    if (protocol == SerialProtocol::Ascii)
        return 2 * dataBytes + 11;
    if (commType == CommType::ModbusTcp)
        return dataBytes + 9;
    return dataBytes + 5;
}

ChannelSettings readChannelSettings(const ChannelFileFields &f, SerialProtocol protocol, QChar decimalSeparator,
                                    ModbusFunction previousFunction, QString *error)
{
    ConversionErrors errors;
    ChannelSettings s;
    s.channelName = f.channelName;
    s.groupName = f.groupName;
    s.commType = commTypeFromNumber(f.commType).value_or(CommType::Serial);
    s.portId = linkOf(s.commType) == LinkKind::Tcp ? normalizeNodeId(f.comPort) : f.comPort;
    constexpr qint64 Max32 = std::numeric_limits<uint32_t>::max();
    s.responseTime = uint32_t(milliseconds(f.responseTime, decimalSeparator, 0, Max32, QStringLiteral("response time"),
                                           errors));
    s.timeOut = uint32_t(milliseconds(f.timeOut, decimalSeparator, 0, Max32, QStringLiteral("timeout"), errors));
    s.readInterval = milliseconds(f.readInterval, decimalSeparator, 3, ReadIntervalRangeMs.max,
                                  QStringLiteral("read interval"), errors);
    s.newFileInterval = integer(f.newFileInterval, QStringLiteral("new file interval"), errors);
    s.newFolderInterval = integer(f.newFolderInterval, QStringLiteral("new folder interval"), errors);
    s.titleName = f.titleName;
    s.slaveId = static_cast<uint8_t>(integerFromText(f.slaveId).value_or(1) & 0xFF);
    s.function = functionFromListIndex(f.function).value_or(previousFunction);
    s.offset = offset(f.offset, decimalSeparator, errors);
    s.directory = f.directory;
    s.ioType = valueTypeFromNumber(f.ioType).value_or(ValueType::S16);
    s.byteSwap = f.byteSwap;
    s.protocol = protocol;
    s.quantity = quantityForValueType(s.ioType);
    s.responseLength = expectedResponseLength(s.protocol, s.commType, s.function, s.quantity);
    s.logOnlyChanges = f.logOnlyChanges;
    s.scaling.scale = scalingNumber(f.scale, DefaultScale, QStringLiteral("scale"), errors);
    s.scaling.offset = scalingNumber(f.scaleOffset, DefaultScaleOffset, QStringLiteral("scale offset"), errors);
    s.scaling.unit = f.unit;
    if (error)
        *error = errors.first;
    return s;
}

bool hasAllRequiredFields(const ChannelFileFields &f)
{
    return !f.channelName.isEmpty() && !f.groupName.isEmpty() && !f.comPort.isEmpty() && !f.responseTime.isEmpty()
        && !f.readInterval.isEmpty() && !f.timeOut.isEmpty() && !f.slaveId.isEmpty() && f.function >= 0
        && !f.offset.isEmpty();
}

QString channelValueProblem(const ChannelFileFields &f, QChar decimalSeparator)
{
    if (!f.slaveId.isEmpty()) {
        const std::optional<int> slave = integerFromText(f.slaveId);
        if (!slave || *slave < MinSlaveId || *slave > MaxSlaveId)
            return QStringLiteral("The slave id \"%1\" is not allowed: it must be a number from %2 to %3.")
                .arg(f.slaveId).arg(MinSlaveId).arg(MaxSlaveId);
    }
    if (!f.offset.isEmpty()) {
        const std::optional<qint64> offset = truncatedDecimal(f.offset, decimalSeparator);
        if (!offset || *offset < 0 || *offset > MaxOffset)
            return QStringLiteral("The offset \"%1\" is not allowed: it must be a number from 0 to %2.")
                .arg(f.offset).arg(MaxOffset);
    }
    if (f.function < 0 || f.function >= ListChoices)
        return QStringLiteral("Please choose the Function from its list.");
    if (f.ioType < 0 || f.ioType >= IOTypeChoices)
        return QStringLiteral("Please choose the I/O Type from its list.");
    if (f.decimalsIndex < 0 || f.decimalsIndex >= ValueFormatChoices)
        return QStringLiteral("Please choose the Value Format from its list.");
    const std::optional<CommType> commType = commTypeFromNumber(f.commType);
    if (!commType)
        return QStringLiteral("The connection kind %1 is unknown: it must be 0 (serial), 1 (Over TCP/IP) or "
                              "2 (Modbus TCP/IP).").arg(f.commType);
    if (!f.comPort.isEmpty()) {
        const bool serial = linkOf(*commType) == LinkKind::Serial;
        if (!serial && !isWellFormedNodeId(f.comPort))
            return QStringLiteral("The Ethernet node \"%1\" must be written as a.b.c.d:port, with four numbers "
                                  "from 0 to 255 and a port number from 1 to 65535.").arg(f.comPort);
        if (serial) {
            const QString portProblem = portIdProblem(f.comPort);
            if (!portProblem.isEmpty())
                return portProblem;
        }
    }
    if (const QString problem = scalingProblem(f.scale, f.scaleOffset); !problem.isEmpty())
        return problem;
    if (f.directory.trimmed().isEmpty())
        return QStringLiteral("Please choose the logging directory.");
    return QString();
}
