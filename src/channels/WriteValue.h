#pragma once

#include "config/ProtocolWords.h"
#include "config/ValueScaling.h"

#include <QList>
#include <QString>

#include <cstdint>

// What the write dialog sends for the value the operator typed: one holding
// register (function 6: -32768 to 65535), the registers of a 32- or 64-bit type
// in its word order, each register's bytes swapped for a byte-swapped channel
// (function 16), or a coil (function 5: 1 on, 0 off). A value typed for a
// scaled channel is its engineering value: the raw value written is
// (value - offset) / scale, rounded to a whole number for the integer types;
// an unscaled 64-bit integer is taken to its last digit.

struct WriteTarget {
    bool coil = false;
    ValueType type = ValueType::S16; // S16 and U16: one register
    bool byteSwap = false;           // the two bytes of each register swapped
    ValueScaling scaling;            // a channel's; none from the menu
};

struct EncodedWrite {
    ModbusFunction function = ModbusFunction::WriteSingleRegister;
    QList<uint16_t> registers; // the words sent: the value of a single write, or the registers of a multiple one
    QString rawText;           // the raw value written, for the operator
    QString problem;           // why the typed value cannot be written (a warning); empty when it can
};

EncodedWrite encodeWrite(const QString &typedValue, const WriteTarget &target);

// "Raw 16384 (register 0x4000)" for an encoded write; for one with a problem,
// that nothing would be written.
QString rawValueText(const EncodedWrite &write);
