#include "tests/acquisition/support/FramingSlot.h"

#include "acquisition/modbus/Framing.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/AnswerTally.h"
#include "config/ChannelSettings.h"

namespace {

int writeEchoLength(FramingKind framing)
{
    switch (framing) {
    case FramingKind::Rtu: return 8;
    case FramingKind::Ascii: return 17;
    case FramingKind::ModbusTcp: return 12;
    }
    return 0;
}

} // namespace

ModbusFunction functionOfCode(int code)
{
    const std::optional<ModbusFunction> function = functionFromCode(code);
    if (!function)
        qFatal("no function %d", code);
    return *function;
}

ValueType valueTypeOf(int number)
{
    if (number == WriteTypeColumn)
        return ValueType::RegisterWrite;
    const std::optional<ValueType> type = valueTypeFromNumber(number);
    if (!type)
        qFatal("no value type %d", number);
    return *type;
}

void fillRequestSlot(ChannelSlot &slot, int slave, ModbusFunction function, int offset, int quantity)
{
    slot.slaveId = uint8_t(slave);
    slot.function = function;
    slot.offset = offset;
    slot.quantity = quantity;
}

void fillFramingSlot(ChannelSlot &slot, FramingKind framing, ModbusFunction function, ValueType ioType, int offset)
{
    slot.channelName = QStringLiteral("Flow");
    slot.slaveId = 1;
    slot.function = function;
    slot.ioType = ioType;
    slot.offset = offset;
    slot.quantity = ioType == ValueType::RegisterWrite ? 2 : registerCount(ioType);
    const SerialProtocol protocol = framing == FramingKind::Ascii ? SerialProtocol::Ascii : SerialProtocol::Rtu;
    const CommType commType = framing == FramingKind::ModbusTcp ? CommType::ModbusTcp : CommType::Serial;
    slot.responseLength = function == ModbusFunction::WriteSingleRegister
                              ? writeEchoLength(framing)
                              : expectedResponseLength(protocol, commType, slot.function, slot.quantity);
    if (framing != FramingKind::ModbusTcp)
        slot.requestCheck = makeRequestCheck(slot, protocol);
}

QByteArray buildRequest(FramingKind framing, ChannelSlot &slot)
{
    return framingFor(framing).buildRequest(slot, uint16_t(slot.transactionId + 1));
}

ParseResult parseResponse(FramingKind framing, ChannelSlot &slot, const QByteArray &rx, ParseRecorder &report)
{
    const Framing &entry = framingFor(framing);
    const ParseResult result = entry.parseAnswer(slot, rx);
    if (const std::optional<QString> text = tallyAnswer(slot, entry, result, report.errorCount))
        report.messages << *text;
    return result;
}
