#pragma once

#include "config/ProtocolWords.h"
#include "config/Sample.h"
#include "config/ValueScaling.h"

#include <QChar>
#include <QList>
#include <QString>

#include <cstdint>

// The sample of a register content taken at `time`: integer types scaled by the
// value-format index (1 to 4 decimals, anything else unscaled), floats and
// doubles rounded to the index's decimals (an index outside 0 to 6 as 0); the
// text written with decimalSeparator, the value the double nearest to the
// number the text shows. A register write carries no value: an empty text.
Sample decodeSample(double time, uint64_t raw, ValueType type, int decimalsIndex, QChar decimalSeparator);

// The number the registers of a value type stand for, before any formatting:
// the integer of an integer type (the nearest double past 2^53), the float or
// double of a floating-point type (NaN for the register write).
double decodedNumber(uint64_t raw, ValueType type);

// The sample of a register content scaled to engineering units: the decoded
// number × scale + offset, rounded to the value-format index's decimals (0 to
// 6; any other index as 0), "NAN", "INF" or "-INF" for what is no finite
// number. Scale 1 with offset 0 leaves the sample exactly as decodeSample
// makes it, with the integer types' implied decimal point.
Sample scaledSample(double time, uint64_t raw, ValueType type, int decimalsIndex, const ValueScaling &scaling,
                    QChar decimalSeparator);

// Raw of a register answer from the 2 × registerCount(type) data bytes in
// arrival order. With byteSwap the two bytes of each register change places
// first; the first register is then the most significant word, except for the
// low-word-first types, whose registers come least significant first.
uint64_t registersRaw(ValueType type, bool byteSwap, const uint8_t *data);

// The registers that hold raw for the type, in the order they are sent:
// registerCount(type) of them in the type's word order, the low 16 bits alone
// for the one-register types, the bytes of each swapped with byteSwap;
// registersRaw reads them back as raw.
QList<uint16_t> registersOfRaw(ValueType type, bool byteSwap, uint64_t raw);
