#pragma once

#include <cstdint>
#include <optional>

// The words of the Modbus link: how a port is reached, which framing its frames
// use, what a channel asks for and how it reads the answer. Channel files,
// conf.ini and the dialogs' lists keep them as numbers; this is the one place
// that turns those numbers into words and back. A number that names no word
// gives nothing, for the caller to refuse.

// The stored connection kind of a channel and a port ("CommType", the first
// item of a port's settings): a serial line, RTU or ASCII frames carried over
// a TCP connection, or Modbus TCP.
enum class CommType { Serial, SerialFramesOverTcp, ModbusTcp };

// The stored framing of a port's serial frames (the protocol item of its settings).
enum class SerialProtocol { Rtu, Ascii };

// What carries the frames.
enum class LinkKind { Serial, Tcp };

// How a request and its answer are framed on the link.
enum class FramingKind { Rtu, Ascii, ModbusTcp };

// The Modbus functions the program uses; the values are the function codes
// of the protocol (Modbus Application Protocol V1.1b3, 6).
enum class ModbusFunction : uint8_t {
    ReadCoils = 1,
    ReadDiscreteInputs = 2,
    ReadHoldingRegisters = 3,
    ReadInputRegisters = 4,
    WriteSingleCoil = 5,
    WriteSingleRegister = 6,
    WriteMultipleRegisters = 16,
};

// How a channel reads its registers ("IOType", the number of each word as
// listed): one register signed or not; two registers high word first (signed,
// unsigned, float) or low word first (unsigned, signed); four registers high
// word first (signed, unsigned, double); a float low word first; four
// registers low word first (signed, unsigned, double). Last the register
// write, which reads nothing and has no stored number.
enum class ValueType : uint8_t {
    S16,
    U16,
    S32,
    U32,
    F32,
    U32LowWordFirst,
    S32LowWordFirst,
    S64,
    U64,
    F64,
    F32LowWordFirst,
    S64LowWordFirst,
    U64LowWordFirst,
    F64LowWordFirst,
    RegisterWrite,
};

// The exception codes an answer may carry (Modbus Application Protocol
// V1.1b3, 7) that the program tells by name.
enum class ModbusException : uint8_t {
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    ServerDeviceFailure = 4,
    Acknowledge = 5,
    ServerDeviceBusy = 6,
    MemoryParityError = 8,
};

std::optional<CommType> commTypeFromNumber(int number);
int commTypeNumber(CommType commType);
LinkKind linkOf(CommType commType);

std::optional<SerialProtocol> serialProtocolFromNumber(int number);
int serialProtocolNumber(SerialProtocol protocol);

// The framing a port of this kind and protocol speaks; nothing for Modbus TCP
// with ASCII frames, which do not exist.
std::optional<FramingKind> framingOf(CommType commType, SerialProtocol protocol);

// The function list of the channel dialog and channel files ("Function"):
// index 0 read coils, 1 holding registers, 2 input registers, 3 discrete inputs.
std::optional<ModbusFunction> functionFromListIndex(int index);
// The writes, whose answer repeats the request's address and value (or count).
bool isWriteFunction(ModbusFunction function);
// -1 for the writes, which the list does not offer.
int functionListIndex(ModbusFunction function);
// The code on the wire, and back; nothing for a code the program does not use.
uint8_t functionCode(ModbusFunction function);
std::optional<ModbusFunction> functionFromCode(int code);

// Whether the function reads bits (coils, discrete inputs) rather than registers.
bool readsBits(ModbusFunction function);

// The exception of a code on the wire; nothing for a code without a name.
std::optional<ModbusException> exceptionFromCode(int code);

// "IOType": the index of the value type list. The register write has no
// number: nothing for it, and -1 from it.
std::optional<ValueType> valueTypeFromNumber(int number);
int valueTypeNumber(ValueType type);
// The registers a value of the type takes: 1, 2 or 4 (1 for the register write,
// whose request carries its value instead of a count).
int registerCount(ValueType type);
// The types of more than one register whose first register is the low word.
bool isLowWordFirst(ValueType type);
// How the registers of a value are read as a number.
enum class NumberKind { Signed, Unsigned, Float };
NumberKind numberKind(ValueType type);
