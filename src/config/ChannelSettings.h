#pragma once

#include "config/ChannelFile.h"
#include "config/ProtocolWords.h"
#include "config/ValueScaling.h"

#include <QChar>
#include <QString>

#include <cstdint>

// A channel definition converted for running: the values a port's slot is
// filled from.
struct ChannelSettings {
    QString channelName;
    QString groupName;
    CommType commType = CommType::Serial;
    QString portId; // serial port name, or the canonical node a.b.c.d:port
    uint32_t responseTime = 0; // ms
    uint32_t timeOut = 0;      // ms
    uint64_t readInterval = 0; // ms
    int newFileInterval = 0;   // minutes
    int newFolderInterval = 0; // hours
    QString titleName;
    uint8_t slaveId = 1;
    ModbusFunction function = ModbusFunction::ReadCoils;
    int32_t offset = 0;
    QString directory;
    ValueType ioType = ValueType::S16;
    bool byteSwap = false;
    SerialProtocol protocol = SerialProtocol::Rtu;
    int32_t quantity = 1;
    int32_t responseLength = 0;
    bool logOnlyChanges = false;
    ValueScaling scaling;
};

// Converts the stored texts. Real numbers use decimalSeparator, the one they
// were typed with. Slave ids keep their low 8 bits (a non-numeric text gives
// 1); a function list index names the function, and no selection keeps
// previousFunction. A connection kind or value type that names none becomes
// the first of its list (channelValueProblem refuses them).
//
// Malformed or out-of-range numbers never stop the conversion: the field is
// left 0 and, when error is given, *error receives an operator-readable text
// for the first such field (it is cleared when everything converted). Check
// it before using the result.
ChannelSettings readChannelSettings(const ChannelFileFields &fields, SerialProtocol protocol, QChar decimalSeparator,
                                    ModbusFunction previousFunction, QString *error = nullptr);

// Registers (or coils) read per poll for a value type (registerCount): 2 for
// the 32-bit types, 4 for the 64-bit ones; a value is always read by one
// request. Everything that needs a channel's span of registers asks this.
int32_t quantityForValueType(ValueType type);

// The data bytes of a good answer to a read of quantity registers, coils or
// discrete inputs: two per register, one bit per coil or input (Modbus
// Application Protocol V1.1b3, 6.1 to 6.4).
int32_t answerDataBytes(ModbusFunction function, int32_t quantity);

// Length of a good reply to a read of quantity registers (or of coils).
int32_t expectedResponseLength(SerialProtocol protocol, CommType commType, ModbusFunction function, int32_t quantity);

// True when every field a running channel needs is filled in: name, group,
// port, response time, read interval, timeout, slave id, function, offset.
bool hasAllRequiredFields(const ChannelFileFields &fields);

// Limits of the stored values (Modbus Application Protocol V1.1b3, 4.4: unit
// addresses 1 to 247; 4.3: 16-bit addresses).
constexpr int MinSlaveId = 1;
constexpr int MaxSlaveId = 247;
constexpr int MaxOffset = 65535;
constexpr int ListChoices = 4;  // Function: read coils, holding or input registers, discrete inputs
constexpr int IOTypeChoices = 14;
constexpr int ValueFormatChoices = 7;

// Why stored values cannot define a channel, checked before anything is
// stored or polled: slave id, offset, the list choices, the connection kind,
// the port (a serial name conf.ini can keep, or a well-formed node), the
// scaling and the logging directory. Empty when they can. A field that is empty is left to
// hasAllRequiredFields.
QString channelValueProblem(const ChannelFileFields &fields, QChar decimalSeparator);
