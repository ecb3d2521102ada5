#pragma once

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

    // sum / size(), for sums of at most 255 x size().
    std::uint32_t divide(std::uint64_t sum) const {
        return m_exact ? std::uint32_t((sum * m_multiplier) >> m_shift) : std::uint32_t(sum / m_size);
    }

private:
    int m_radius;
    std::uint64_t m_size;
    // Dividing is the inner loops' cost: a multiplication and a shift give the
    // same quotient for every sum a window can hold, up to very wide windows.
    bool m_exact = false;
    std::uint64_t m_multiplier = 0;
    int m_shift = 0;
};
