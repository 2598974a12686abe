#include "charts/plot/SeriesPalette.h"

#include <array>
#include <cstddef>

namespace {

// Red, green, yellow, blue, white, gray, fuchsia, teal, navy, maroon, lime,
// olive, purple, silver, aqua: all of them readable on the black default background.
constexpr std::array<uint32_t, 15> Palette = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF,
                                              0x808080, 0xFF00FF, 0x808000, 0x800000, 0x000080,
                                              0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00};

} // namespace

uint32_t paletteColour(int seriesIndex)
{
    const int count = int(Palette.size());
    return Palette[std::size_t(((seriesIndex % count) + count) % count)];
}
