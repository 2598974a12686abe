#pragma once

#include "acquisition/transport/SerialSettings.h"

#include <cstdint>

// How long characters take on a serial line: a start bit, the data bits, a
// parity bit unless parity is none, and the stop bits (one, one and a half or
// two, as the port settings store them), at the line's baud rate. One and a half
// stop bits exist with five data bits only; with more the port is opened with
// one, and so they count as one.
double bitsPerCharacter(const SerialSettings &settings);
// The time `characters` take on the wire, in nanoseconds; 0 at a baud rate of 0.
uint64_t wireNanoseconds(const SerialSettings &settings, uint64_t characters);
