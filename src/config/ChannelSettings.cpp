#include "ChannelSettings.h"

#include "NodeId.h"
#include "NumberText.h"

#include <limits>

namespace {

// Collects the first conversion problem; later ones would only repeat the
// same kind of message.
class ConversionErrors {
public:
    void Report(const QString &text, const QString &field, const char *problem)
    {
        if (first.isEmpty())
            first = QStringLiteral("\"%1\" is not %2 for the %3.").arg(text, QLatin1String(problem), field);
    }
    QString first;
};

uint32_t Milliseconds(const QString &text, QChar separator, int powerOfTen, const QString &field,
                      ConversionErrors &errors)
{
    const std::optional<qint64> value = TruncatedDecimal(text, separator, powerOfTen);
    if (!value) {
        errors.Report(text, field, "a valid number");
        return 0;
    }
    if (*value < 0 || *value > std::numeric_limits<uint32_t>::max()) {
        errors.Report(text, field, "an allowed value");
        return 0;
    }
    return static_cast<uint32_t>(*value);
}

int Integer(const QString &text, const QString &field, ConversionErrors &errors)
{
    const std::optional<int> value = IntegerFromText(text);
    if (!value) {
        errors.Report(text, field, "a valid integer");
        return 0;
    }
    return *value;
}

int32_t Offset(const QString &text, QChar separator, ConversionErrors &errors)
{
    const std::optional<qint64> value = TruncatedDecimal(text, separator);
    if (!value) {
        errors.Report(text, QStringLiteral("offset"), "a valid number");
        return 0;
    }
    if (*value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max()) {
        errors.Report(text, QStringLiteral("offset"), "an allowed value");
        return 0;
    }
    return static_cast<int32_t>(*value);
}

uint8_t FunctionCodeForIndex(int index, uint8_t previous)
{
    switch (index) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 4;
    default: return previous;
    }
}

} // namespace

int32_t QuantityForIOType(uint8_t ioType)
{
    return ioType >= 2 && ioType <= 6 ? 2 : 1;
}

int32_t ExpectedResponseLength(uint8_t protocol, int commType, uint8_t functionCode, int32_t quantity)
{
    const bool coils = functionCode == 1;
    if (protocol != 0)
        return coils ? 13 : 4 * quantity + 11;
    if (commType == 2)
        return coils ? 10 : 2 * quantity + 9;
    return coils ? 6 : 2 * quantity + 5;
}

ChannelSettings ReadChannelSettings(const ChannelFileFields &f, int protocol, QChar decimalSeparator,
                                    uint8_t previousFunctionCode, QString *error)
{
    ConversionErrors errors;
    ChannelSettings s;
    s.ChannelName = f.ChannelName;
    s.GroupName = f.GroupName;
    s.CommType = f.CommType;
    s.PortId = f.CommType == 1 || f.CommType == 2 ? NormalizeNodeId(f.ComPort) : f.ComPort;
    s.ResponseTime = Milliseconds(f.ResponseTime, decimalSeparator, 0, QStringLiteral("response time"), errors);
    s.TimeOut = Milliseconds(f.TimeOut, decimalSeparator, 0, QStringLiteral("timeout"), errors);
    s.ReadInterval = Milliseconds(f.ReadInterval, decimalSeparator, 3, QStringLiteral("read interval"), errors);
    s.NewFileInterval = Integer(f.NewFileInterval, QStringLiteral("new file interval"), errors);
    s.NewFolderInterval = Integer(f.NewFolderInterval, QStringLiteral("new folder interval"), errors);
    s.TitleName = f.TitleName;
    s.SlaveId = static_cast<uint8_t>(IntegerFromText(f.SlaveId).value_or(1) & 0xFF);
    s.FunctionCode = FunctionCodeForIndex(f.Function, previousFunctionCode);
    s.Offset = Offset(f.Offset, decimalSeparator, errors);
    s.Directory = f.Directory;
    s.IOType = static_cast<uint8_t>(f.IOType);
    s.Protocol = static_cast<uint8_t>(protocol);
    s.Quantity = QuantityForIOType(s.IOType);
    s.ResponseLength = ExpectedResponseLength(s.Protocol, s.CommType, s.FunctionCode, s.Quantity);
    s.LogOnlyChanges = f.LogOnlyChanges;
    if (error)
        *error = errors.first;
    return s;
}

bool HasAllRequiredFields(const ChannelFileFields &f)
{
    return !f.ChannelName.isEmpty() && !f.GroupName.isEmpty() && !f.ComPort.isEmpty() && !f.ResponseTime.isEmpty()
        && !f.ReadInterval.isEmpty() && !f.TimeOut.isEmpty() && !f.SlaveId.isEmpty() && f.Function >= 0
        && !f.Offset.isEmpty();
}
