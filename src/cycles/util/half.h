#pragma once

#include <bit>
#include <cstdint>

namespace ccl {

// 16-bit floating point storage; the raw bits convert to and from unsigned short.
class half {
public:
    half() = default;
    half(unsigned short bits)
        : m_bits(bits) {}
    operator unsigned short() const { return m_bits; }

private:
    unsigned short m_bits = 0;
};

struct half4 {
    half x;
    half y;
    half z;
    half w;
};

// Rounds to the nearest half (ties to even); values beyond the half range become
// infinity, NaN stays NaN.
inline half float_to_half(float value) {
    const std::uint32_t f = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (f >> 16) & 0x8000u;
    const std::uint32_t magnitude = f & 0x7fffffffu;
    if (magnitude >= 0x7f800000u)
        return half(static_cast<unsigned short>(sign | 0x7c00u | (magnitude > 0x7f800000u ? 0x200u : 0u)));
    if (magnitude >= 0x477ff000u) // rounds to above 65504
        return half(static_cast<unsigned short>(sign | 0x7c00u));
    if (magnitude < 0x38800000u) { // half subnormal or zero
        const float scaled =
            std::bit_cast<float>(magnitude) * 16777216.0f; // 2^24: one unit per subnormal step
        const auto units = static_cast<std::uint32_t>(__builtin_rintf(scaled));
        return half(static_cast<unsigned short>(sign | units));
    }
    const std::uint32_t rounded = magnitude + 0x0fffu + ((magnitude >> 13) & 1u);
    return half(static_cast<unsigned short>(sign | ((rounded - 0x38000000u) >> 13)));
}

inline float half_to_float(half h) {
    const std::uint32_t bits = static_cast<unsigned short>(h);
    const std::uint32_t sign = (bits & 0x8000u) << 16;
    const std::uint32_t exponent = (bits >> 10) & 0x1fu;
    const std::uint32_t mantissa = bits & 0x3ffu;
    if (exponent == 0) {
        const float value = static_cast<float>(mantissa) / 16777216.0f;
        return sign ? -value : value;
    }
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112u) << 23) | (mantissa << 13));
}

} // namespace ccl
