#pragma once

#include "config/Sample.h"

#include <QChar>
#include <QString>

#include <cstdint>

// The sample of a register content taken at `time`: integer types scaled by the
// value-format index (1 to 4 decimals, anything else unscaled), F32 rounded to the
// index's decimals (an index outside 0 to 6 as 0); the text written with
// decimalSeparator, the value the very number the text shows. IO type 7 (a register
// write) and unknown types carry no value: an empty text.
Sample decodeSample(double time, uint32_t raw, uint8_t ioType, int decimalsIndex, QChar decimalSeparator);

// Raw of a two-register answer from its data bytes in arrival order: the first
// register is the high word, except for the word-swapped types 5 (RUL32) and 6 (RL32).
uint32_t registerPairRaw(uint8_t ioType, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3);
