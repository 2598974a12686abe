#pragma once

#include <cstdint>

// The sixteen named colours of channel files and conf.ini, as colour values
// (0x00BBGGRR).
namespace NamedColour {
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Maroon = 0x000080;
constexpr uint32_t Green = 0x008000;
constexpr uint32_t Olive = 0x008080;
constexpr uint32_t Navy = 0x800000;
constexpr uint32_t Purple = 0x800080;
constexpr uint32_t Teal = 0x808000;
constexpr uint32_t Gray = 0x808080;
constexpr uint32_t Silver = 0xC0C0C0;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Lime = 0x00FF00;
constexpr uint32_t Yellow = 0x00FFFF;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Fuchsia = 0xFF00FF;
constexpr uint32_t Aqua = 0xFFFF00;
constexpr uint32_t White = 0xFFFFFF;
} // namespace NamedColour
