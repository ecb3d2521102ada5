#pragma once

#include "cycles/util/half.h"

#include <array>
#include <bit>
#include <cstdint>

// Linear half-float channels to 8-bit sRGB, through one table built when the program
// starts. Used by the display drivers on the path tracer's and the drawing threads.
class SrgbUtils {
public:
    static constexpr int TableSize = 4096;
    using Table = std::array<std::uint8_t, TableSize>;

    // Entry i encodes the linear value i / 4095 and is truncated; the last entry is 254.
    static Table buildTable();
    static inline const Table srgb_lut = buildTable();

    // Widens by rebiasing the exponent only, so every half gives a finite float (zero
    // becomes a tiny positive value); then clamps to [0, 1] and looks the byte up.
    static std::uint8_t toByte(ccl::half channel) {
        const std::uint32_t bits = static_cast<unsigned short>(channel);
        const std::uint32_t widened =
            ((bits & 0x8000u) << 16) | ((((bits >> 10) & 0x1fu) + 112u) << 23) | ((bits & 0x3ffu) << 13);
        float value = std::bit_cast<float>(widened);
        value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return srgb_lut[static_cast<std::size_t>(value * static_cast<float>(TableSize - 1))];
    }
};
