#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The four 8-bit channels of a 32-bit pixel as the lanes of one vector, so that
// the per-channel arithmetic of the blur runs as one vector operation (GCC and
// Clang vector extensions). Lane order follows the bytes in memory; every
// operation is per lane, so it does not matter.
namespace PixelLanes {

using Lanes = std::int32_t __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(16)));

inline Lanes unpack(std::uint32_t pixel) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(pixel));
    return Lanes(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
#else
    std::uint8_t bytes[4];
    std::memcpy(bytes, &pixel, sizeof pixel);
    return Lanes{bytes[0], bytes[1], bytes[2], bytes[3]};
#endif
}

// Each lane clamped to 0..255 becomes one channel.
inline std::uint32_t pack(Lanes lanes) {
#if defined(__SSE2__)
    const __m128i words = _mm_packs_epi32(__m128i(lanes), __m128i(lanes));
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    std::uint8_t bytes[4];
    for (int lane = 0; lane < 4; ++lane)
        bytes[lane] = std::uint8_t(std::clamp(lanes[lane], 0, 255));
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
#endif
}

} // namespace PixelLanes
