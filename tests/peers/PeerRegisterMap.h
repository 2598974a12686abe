#pragma once

#include <cstdint>
#include <iterator>

// The fixed data every test peer (libmodbus and pymodbus slave) serves, so tests
// can predict each answer. Each table holds addresses 0 .. TableSize-1; any
// address at or above TableSize answers exception 2 (ILLEGAL DATA ADDRESS).
// Holding registers from EdgeBase on hold the edge values (see below).
// 32-bit values are stored high word first unless the name says "Swapped".
// A holding register write (function 6) is kept and read back until the peer
// process ends (restart() brings the table back to these values).
namespace PeerRegisterMap {

// The edge values of every width, each stored in the four register orders one
// after the other (EdgeOrder), from holding register EdgeBase on.
struct EdgePattern {
    int words; // 1, 2 or 4 registers
    uint64_t bits;
};

inline constexpr EdgePattern EdgePatterns[] = {
    {1, 0x0000}, {1, 0xFFFF}, {1, 0x8000}, {1, 0x7FFF}, {1, 0x1234},
    {2, 0x00000000}, {2, 0xFFFFFFFF}, {2, 0x80000000}, {2, 0x7FFFFFFF}, {2, 0x12345678},
    {2, 0x7FC00000}, // float NaN
    {2, 0x7F800000}, {2, 0xFF800000}, // float infinities
    {2, 0x00000001}, {2, 0x007FFFFF}, // float denormals, smallest and largest
    {2, 0x7F7FFFFF}, {2, 0xFF7FFFFF}, // float largest and lowest
    {2, 0xBFC00000}, // float -1.5
    {4, 0x0000000000000000}, {4, 0xFFFFFFFFFFFFFFFF}, {4, 0x8000000000000000}, {4, 0x7FFFFFFFFFFFFFFF},
    {4, 0x0123456789ABCDEF},
    {4, 0x7FF8000000000000}, // double NaN
    {4, 0x7FF0000000000000}, {4, 0xFFF0000000000000}, // double infinities
    {4, 0x0000000000000001}, {4, 0x000FFFFFFFFFFFFF}, // double denormals, smallest and largest
    {4, 0x7FEFFFFFFFFFFFFF}, {4, 0xFFEFFFFFFFFFFFFF}, // double largest and lowest
    {4, 0xBFF8000000000000}, // double -1.5
};
constexpr int EdgePatternCount = int(std::size(EdgePatterns));

// The orders in the sequence they are stored in.
enum EdgeOrder { HighWordFirst, LowWordFirst, HighWordFirstBytesSwapped, LowWordFirstBytesSwapped, EdgeOrderCount };

constexpr int EdgeBase = 100;

constexpr int edgePatternStart(int pattern)
{
    int address = EdgeBase;
    for (int i = 0; i < pattern; ++i)
        address += EdgePatterns[i].words * EdgeOrderCount;
    return address;
}

// The first register of a pattern stored in an order.
constexpr int edgeAddress(int pattern, bool lowWordFirst, bool bytesSwapped)
{
    const int order = (lowWordFirst ? 1 : 0) + (bytesSwapped ? 2 : 0);
    return edgePatternStart(pattern) + order * EdgePatterns[pattern].words;
}

constexpr int TableSize = edgePatternStart(EdgePatternCount);

// What the edge table holds at an address from EdgeBase on.
constexpr uint16_t edgeRegister(int address)
{
    int pattern = 0;
    while (pattern + 1 < EdgePatternCount && edgePatternStart(pattern + 1) <= address)
        ++pattern;
    const int words = EdgePatterns[pattern].words;
    const int inPattern = address - edgePatternStart(pattern);
    const int order = inPattern / words;
    const int position = inPattern % words;
    const int wordIndex = order & 1 ? words - 1 - position : position; // 0 = most significant
    const uint16_t word = uint16_t(EdgePatterns[pattern].bits >> (16 * (words - 1 - wordIndex)));
    return order & 2 ? uint16_t(word << 8 | word >> 8) : word;
}

// Holding registers (function 3).
constexpr int HoldingS16 = 0;            // 235 -> S16 23.5 with one decimal
constexpr uint16_t HoldingS16Value = 235;
constexpr int HoldingAllOnes = 1;        // 0xFFFF -> S16 -1, U16 65535
constexpr uint16_t HoldingAllOnesValue = 0xFFFF;
constexpr int HoldingF32 = 2;            // registers 2-3: float 1.5 (0x3FC00000)
constexpr uint32_t HoldingF32Bits = 0x3FC00000u;
constexpr float HoldingF32Value = 1.5f;
constexpr int HoldingU32 = 4;            // registers 4-5: 0x00012345 = 74565
constexpr uint32_t HoldingU32Value = 0x00012345u;
constexpr int HoldingU32Swapped = 6;     // registers 6-7: 0x2345, 0x0001 (same value, low word first)
constexpr int HoldingS32 = 8;            // registers 8-9: 0xFFFFFFFE = S32 -2
constexpr uint32_t HoldingS32Bits = 0xFFFFFFFEu;
constexpr int HoldingFlow = 10;          // 235 again, the register of the "Flow" example
constexpr int HoldingF32Swapped = 12;    // registers 12-13: 0x0000, 0x3FC0 (float 1.5, low word first)
// Every other holding register i below EdgeBase (14..99, and 11) holds 1000 + i.
constexpr uint16_t HoldingFillBase = 1000;

// Input registers (function 4).
constexpr int InputS16Min = 0;           // 0x8000 -> S16 -32768
constexpr uint16_t InputS16MinValue = 0x8000;
constexpr int InputS16Max = 1;           // 0x7FFF -> S16 32767
constexpr uint16_t InputS16MaxValue = 0x7FFF;
constexpr int InputF32 = 2;              // registers 2-3: float -2.25 (0xC0100000)
constexpr uint32_t InputF32Bits = 0xC0100000u;
constexpr float InputF32Value = -2.25f;
// Every other input register i (4 .. TableSize-1) holds 3000 + i.
constexpr uint16_t InputFillBase = 3000;

// Coils (function 1) and discrete inputs (function 2): bit i is bit (i % 16) of the pattern.
constexpr uint16_t CoilPattern = 0x35AC;  // coils 0..7 = 0,0,1,1,0,1,0,1 (first byte 0xAC)
constexpr uint16_t DiscretePattern = 0xC3A5;

constexpr uint16_t holdingRegister(int address)
{
    if (address >= EdgeBase)
        return edgeRegister(address);
    switch (address) {
    case HoldingS16: return HoldingS16Value;
    case HoldingAllOnes: return HoldingAllOnesValue;
    case HoldingF32: return uint16_t(HoldingF32Bits >> 16);
    case HoldingF32 + 1: return uint16_t(HoldingF32Bits & 0xFFFF);
    case HoldingU32: return uint16_t(HoldingU32Value >> 16);
    case HoldingU32 + 1: return uint16_t(HoldingU32Value & 0xFFFF);
    case HoldingU32Swapped: return uint16_t(HoldingU32Value & 0xFFFF);
    case HoldingU32Swapped + 1: return uint16_t(HoldingU32Value >> 16);
    case HoldingS32: return uint16_t(HoldingS32Bits >> 16);
    case HoldingS32 + 1: return uint16_t(HoldingS32Bits & 0xFFFF);
    case HoldingFlow: return HoldingS16Value;
    case HoldingF32Swapped: return uint16_t(HoldingF32Bits & 0xFFFF);
    case HoldingF32Swapped + 1: return uint16_t(HoldingF32Bits >> 16);
    default: return uint16_t(HoldingFillBase + address);
    }
}

constexpr uint16_t inputRegister(int address)
{
    switch (address) {
    case InputS16Min: return InputS16MinValue;
    case InputS16Max: return InputS16MaxValue;
    case InputF32: return uint16_t(InputF32Bits >> 16);
    case InputF32 + 1: return uint16_t(InputF32Bits & 0xFFFF);
    default: return uint16_t(InputFillBase + address);
    }
}

constexpr bool coil(int address) { return (CoilPattern >> (address % 16)) & 1; }
constexpr bool discreteInput(int address) { return (DiscretePattern >> (address % 16)) & 1; }

} // namespace PeerRegisterMap
