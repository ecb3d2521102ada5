#pragma once

#include <array>

namespace ccl {

// Importance sampling of the Blackman-Harris pixel filter of width 1.5 pixels. As in the
// original tracer the window spans twice the width (3 pixels), which behaves like a
// Gaussian of about half a pixel: wide enough to keep fine print stripes free of moire.
// Separable: x and y offsets are drawn independently from the same table.
class PixelFilter {
public:
    static const PixelFilter& instance();

    // Offset from the pixel centre, in pixels, for a uniform number in [0, 1).
    float offset(float u) const;

    static constexpr float Width = 1.5f;

private:
    PixelFilter();

    static constexpr int TableSize = 1024;
    std::array<float, TableSize + 1> m_inverseCdf{};
};

} // namespace ccl
