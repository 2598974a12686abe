/*
 * Translates between the numbers kept in files, lists and Modbus frames and the enums that stand
 * for them. Numbers coming in are checked and give nothing when they name no word; words going out
 * convert directly, with -1 where a word has no number. The remaining functions answer questions
 * about a word, such as its framing, register count or word order. Nothing here keeps state.
 */
#include "config/ProtocolWords.h"

namespace {

// Works only for enums numbered from 0 without gaps, with last as the highest accepted word. A
// word added behind last stays refused until the caller passes the new one.
template <typename Word>
std::optional<Word> wordInRange(int number, Word last)
{
    if (number < 0 || number > static_cast<int>(last))
        return std::nullopt;
    return static_cast<Word>(number);
}

} // namespace

std::optional<CommType> commTypeFromNumber(int number)
{
    return wordInRange(number, CommType::ModbusTcp);
}

int commTypeNumber(CommType commType)
{
    return static_cast<int>(commType);
}

// Serial frames over TCP count as Tcp here: this is about what carries the bytes, while framingOf
// tells how they are laid out.
LinkKind linkOf(CommType commType)
{
    return commType == CommType::Serial ? LinkKind::Serial : LinkKind::Tcp;
}

std::optional<SerialProtocol> serialProtocolFromNumber(int number)
{
    return wordInRange(number, SerialProtocol::Ascii);
}

int serialProtocolNumber(SerialProtocol protocol)
{
    return static_cast<int>(protocol);
}

std::optional<FramingKind> framingOf(CommType commType, SerialProtocol protocol)
{
    if (commType == CommType::ModbusTcp)
        return protocol == SerialProtocol::Rtu ? std::optional(FramingKind::ModbusTcp) : std::nullopt;
    // A serial line and serial frames over TCP share this choice, so only the stored protocol
    // decides between the two.
    return protocol == SerialProtocol::Ascii ? FramingKind::Ascii : FramingKind::Rtu;
}

// The list order is not the order of the function codes: index 1 is holding registers (code 3) and
// index 3 is discrete inputs (code 2). A cast would therefore pick the wrong function.
// functionListIndex is the reverse and has to change together with this table.
std::optional<ModbusFunction> functionFromListIndex(int index)
{
    switch (index) {
    case 0: return ModbusFunction::ReadCoils;
    case 1: return ModbusFunction::ReadHoldingRegisters;
    case 2: return ModbusFunction::ReadInputRegisters;
    case 3: return ModbusFunction::ReadDiscreteInputs;
    default: return std::nullopt;
    }
}

bool isWriteFunction(ModbusFunction function)
{
    return function == ModbusFunction::WriteSingleCoil || function == ModbusFunction::WriteSingleRegister
        || function == ModbusFunction::WriteMultipleRegisters;
}

int functionListIndex(ModbusFunction function)
{
    switch (function) {
    case ModbusFunction::ReadCoils: return 0;
    case ModbusFunction::ReadHoldingRegisters: return 1;
    case ModbusFunction::ReadInputRegisters: return 2;
    case ModbusFunction::ReadDiscreteInputs: return 3;
    case ModbusFunction::WriteSingleCoil:
    case ModbusFunction::WriteSingleRegister:
    case ModbusFunction::WriteMultipleRegisters: break;
    }
    return -1;
}

uint8_t functionCode(ModbusFunction function)
{
    return static_cast<uint8_t>(function);
}

// Written out case by case because the codes jump from 6 to 16; a cast would let through numbers
// that are no enumerator.
std::optional<ModbusFunction> functionFromCode(int code)
{
    switch (code) {
    case 1: return ModbusFunction::ReadCoils;
    case 2: return ModbusFunction::ReadDiscreteInputs;
    case 3: return ModbusFunction::ReadHoldingRegisters;
    case 4: return ModbusFunction::ReadInputRegisters;
    case 5: return ModbusFunction::WriteSingleCoil;
    case 6: return ModbusFunction::WriteSingleRegister;
    case 16: return ModbusFunction::WriteMultipleRegisters;
    default: return std::nullopt;
    }
}

bool readsBits(ModbusFunction function)
{
    return function == ModbusFunction::ReadCoils || function == ModbusFunction::ReadDiscreteInputs;
}

// Code 7 falls in a gap of the enum and gives nothing, like any other code not listed.
std::optional<ModbusException> exceptionFromCode(int code)
{
    switch (code) {
    case 1: return ModbusException::IllegalFunction;
    case 2: return ModbusException::IllegalDataAddress;
    case 3: return ModbusException::IllegalDataValue;
    case 4: return ModbusException::ServerDeviceFailure;
    case 5: return ModbusException::Acknowledge;
    case 6: return ModbusException::ServerDeviceBusy;
    case 8: return ModbusException::MemoryParityError;
    default: return std::nullopt;
    }
}

std::optional<ValueType> valueTypeFromNumber(int number)
{
    // F64LowWordFirst is number 13 and the highest one stored. RegisterWrite follows as 14 and is
    // refused, which matches the -1 that valueTypeNumber gives for it.
    return wordInRange(number, ValueType::F64LowWordFirst);
}

int valueTypeNumber(ValueType type)
{
    return type == ValueType::RegisterWrite ? -1 : static_cast<int>(type);
}

int registerCount(ValueType type)
{
    // Without a default label the compiler can warn when a new type is missing here; the return
    // after the switch serves only values outside the enum.
    switch (type) {
    case ValueType::S16:
    case ValueType::U16:
    case ValueType::RegisterWrite: return 1;
    case ValueType::S32:
    case ValueType::U32:
    case ValueType::F32:
    case ValueType::U32LowWordFirst:
    case ValueType::S32LowWordFirst:
    case ValueType::F32LowWordFirst: return 2;
    case ValueType::S64:
    case ValueType::U64:
    case ValueType::F64:
    case ValueType::S64LowWordFirst:
    case ValueType::U64LowWordFirst:
    case ValueType::F64LowWordFirst: return 4;
    }
    return 1;
}

bool isLowWordFirst(ValueType type)
{
    switch (type) {
    case ValueType::U32LowWordFirst:
    case ValueType::S32LowWordFirst:
    case ValueType::F32LowWordFirst:
    case ValueType::S64LowWordFirst:
    case ValueType::U64LowWordFirst:
    case ValueType::F64LowWordFirst: return true;
    default: return false;
    }
}

// Types not listed count as unsigned, RegisterWrite among them. A new signed or float type has to
// be added here, or its registers would be read as an unsigned number.
NumberKind numberKind(ValueType type)
{
    switch (type) {
    case ValueType::S16:
    case ValueType::S32:
    case ValueType::S32LowWordFirst:
    case ValueType::S64:
    case ValueType::S64LowWordFirst: return NumberKind::Signed;
    case ValueType::F32:
    case ValueType::F32LowWordFirst:
    case ValueType::F64:
    case ValueType::F64LowWordFirst: return NumberKind::Float;
    default: return NumberKind::Unsigned;
    }
}
