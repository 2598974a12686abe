#pragma once

#include <cstdint>

// The fixed data every test peer (libmodbus and pymodbus slave) serves, so tests
// can predict each answer. Each table holds addresses 0 .. kTableSize-1; any
// address at or above kTableSize answers exception 2 (ILLEGAL DATA ADDRESS).
// 32-bit values are stored high word first unless the name says "Swapped".
// A holding register write (function 6) is kept and read back until the peer
// process ends (restart() brings the table back to these values).
namespace PeerRegisterMap {

constexpr int kTableSize = 100;

// Holding registers (function 3).
constexpr int kHoldingS16 = 0;            // 235 -> S16 23.5 with one decimal
constexpr uint16_t kHoldingS16Value = 235;
constexpr int kHoldingAllOnes = 1;        // 0xFFFF -> S16 -1, U16 65535
constexpr uint16_t kHoldingAllOnesValue = 0xFFFF;
constexpr int kHoldingF32 = 2;            // registers 2-3: float 1.5 (0x3FC00000)
constexpr uint32_t kHoldingF32Bits = 0x3FC00000u;
constexpr float kHoldingF32Value = 1.5f;
constexpr int kHoldingU32 = 4;            // registers 4-5: 0x00012345 = 74565
constexpr uint32_t kHoldingU32Value = 0x00012345u;
constexpr int kHoldingU32Swapped = 6;     // registers 6-7: 0x2345, 0x0001 (same value, low word first)
constexpr int kHoldingS32 = 8;            // registers 8-9: 0xFFFFFFFE = S32 -2
constexpr uint32_t kHoldingS32Bits = 0xFFFFFFFEu;
constexpr int kHoldingFlow = 10;          // 235 again, the register of the "Flow" example
constexpr int kHoldingF32Swapped = 12;    // registers 12-13: 0x0000, 0x3FC0 (float 1.5, low word first)
// Every other holding register i (14..99, and 11) holds 1000 + i.
constexpr uint16_t kHoldingFillBase = 1000;

// Input registers (function 4).
constexpr int kInputS16Min = 0;           // 0x8000 -> S16 -32768
constexpr uint16_t kInputS16MinValue = 0x8000;
constexpr int kInputS16Max = 1;           // 0x7FFF -> S16 32767
constexpr uint16_t kInputS16MaxValue = 0x7FFF;
constexpr int kInputF32 = 2;              // registers 2-3: float -2.25 (0xC0100000)
constexpr uint32_t kInputF32Bits = 0xC0100000u;
constexpr float kInputF32Value = -2.25f;
// Every other input register i (4..99) holds 3000 + i.
constexpr uint16_t kInputFillBase = 3000;

// Coils (function 1) and discrete inputs (function 2): bit i is bit (i % 16) of the pattern.
constexpr uint16_t kCoilPattern = 0x35AC;  // coils 0..7 = 0,0,1,1,0,1,0,1 (first byte 0xAC)
constexpr uint16_t kDiscretePattern = 0xC3A5;

constexpr uint16_t HoldingRegister(int address)
{
    switch (address) {
    case kHoldingS16: return kHoldingS16Value;
    case kHoldingAllOnes: return kHoldingAllOnesValue;
    case kHoldingF32: return uint16_t(kHoldingF32Bits >> 16);
    case kHoldingF32 + 1: return uint16_t(kHoldingF32Bits & 0xFFFF);
    case kHoldingU32: return uint16_t(kHoldingU32Value >> 16);
    case kHoldingU32 + 1: return uint16_t(kHoldingU32Value & 0xFFFF);
    case kHoldingU32Swapped: return uint16_t(kHoldingU32Value & 0xFFFF);
    case kHoldingU32Swapped + 1: return uint16_t(kHoldingU32Value >> 16);
    case kHoldingS32: return uint16_t(kHoldingS32Bits >> 16);
    case kHoldingS32 + 1: return uint16_t(kHoldingS32Bits & 0xFFFF);
    case kHoldingFlow: return kHoldingS16Value;
    case kHoldingF32Swapped: return uint16_t(kHoldingF32Bits & 0xFFFF);
    case kHoldingF32Swapped + 1: return uint16_t(kHoldingF32Bits >> 16);
    default: return uint16_t(kHoldingFillBase + address);
    }
}

constexpr uint16_t InputRegister(int address)
{
    switch (address) {
    case kInputS16Min: return kInputS16MinValue;
    case kInputS16Max: return kInputS16MaxValue;
    case kInputF32: return uint16_t(kInputF32Bits >> 16);
    case kInputF32 + 1: return uint16_t(kInputF32Bits & 0xFFFF);
    default: return uint16_t(kInputFillBase + address);
    }
}

constexpr bool Coil(int address) { return (kCoilPattern >> (address % 16)) & 1; }
constexpr bool DiscreteInput(int address) { return (kDiscretePattern >> (address % 16)) & 1; }

} // namespace PeerRegisterMap
