#pragma once

#include "config/ProtocolWords.h"
#include "config/Sample.h"
#include "config/ValueScaling.h"

#include <QChar>
#include <QList>
#include <QString>

#include <cstdint>

// The sample of a register content taken at `time`: integer types scaled by the
// value-format index (1 to 4 decimals, anything else unscaled), F32 rounded to the
// index's decimals (an index outside 0 to 6 as 0); the text written with
// decimalSeparator, the value the very number the text shows. A register write
// carries no value: an empty text.
Sample decodeSample(double time, uint32_t raw, ValueType type, int decimalsIndex, QChar decimalSeparator);

// The number the registers of a value type stand for, before any formatting:
// the integer of an integer type, the float of F32 (NaN for the register write).
double decodedNumber(uint32_t raw, ValueType type);

// The sample of a register content scaled to engineering units: the decoded
// number × scale + offset, rounded to the value-format index's decimals (0 to
// 6; any other index as 0), "NAN", "INF" or "-INF" for what is no finite
// number. Scale 1 with offset 0 leaves the sample exactly as decodeSample
// makes it, with the integer types' implied decimal point.
Sample scaledSample(double time, uint32_t raw, ValueType type, int decimalsIndex, const ValueScaling &scaling,
                    QChar decimalSeparator);

// Raw of a two-register answer from its data bytes in arrival order: the first
// register is the high word, except for the low-word-first types (RUL32, RL32).
uint32_t registerPairRaw(ValueType type, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3);

// The registers that hold raw for the type, in the order they are sent: one for
// the one-register types (the low 16 bits), two in the type's word order
// otherwise; registerPairRaw reads them back as raw.
QList<uint16_t> registersOfRaw(ValueType type, uint32_t raw);
