#pragma once

#include "depth/pixellanes.h"

#include <cstdint>

// Averages each 8-bit channel of 32-bit pixels over a (2 x radius + 1)-pixel
// window along a row, with the edge pixels repeated and the quotient truncated.
// Running sums make the cost per pixel independent of the radius. Immutable, so
// one window serves any number of threads.
class BoxWindow final {
public:
    explicit BoxWindow(int radius); // at least 1

    int radius() const { return m_radius; }
    std::uint64_t size() const { return m_size; }

    // One row of `count` pixels; `in` and `out` must not overlap.
    void blurRow(const std::uint32_t* in, std::uint32_t* out, int count) const;

    // Windows up to this size keep their sums in the 32-bit lanes of a pixel.
    static constexpr std::uint64_t MAX_LANES_SIZE = 8191;
    bool fitsLanes() const { return m_size <= MAX_LANES_SIZE; }

    // The four channel averages from the four channel sums; only when fitsLanes().
    // For n <= 255 x size < 2^23, (n + 0.5) / size lies at least 1 / (2 x size)
    // from a whole number, and the two float roundings move it by less than
    // 256 x 2^-23, so the truncated product is floor(n / size) for sizes below
    // 16384.
    PixelLanes::Lanes divide(PixelLanes::Lanes sums) const {
        using PixelLanes::Floats;
        using PixelLanes::Lanes;
        return __builtin_convertvector((__builtin_convertvector(sums, Floats) + 0.5f) * m_inverse, Lanes);
    }

    // sum / size() for wider windows, for sums of at most 255 x size().
    std::uint32_t divide(std::uint64_t sum) const {
        return m_exact ? std::uint32_t((sum * m_multiplier) >> m_shift) : std::uint32_t(sum / m_size);
    }

private:
    void blurRowInLanes(const std::uint32_t* in, std::uint32_t* out, int count) const;
    void blurWideRow(const std::uint32_t* in, std::uint32_t* out, int count) const;

    int m_radius;
    std::uint64_t m_size;
    float m_inverse;
    // Beyond the lanes, a multiplication and a shift give the same quotient as a
    // division for every sum a window can hold, up to very wide windows.
    bool m_exact = false;
    std::uint64_t m_multiplier = 0;
    int m_shift = 0;
};
