#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Sets `count` 32-bit pixels to one colour, four at a time where SSE2 is there
// (the compiler leaves a plain loop of single stores at -O2).
inline void fillPixels(uint32_t *pixels, int count, uint32_t colour)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int32_t(colour));
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i), four);
#endif
    for (; i < count; ++i)
        pixels[i] = colour;
}
