#pragma once

#include "interlacer/rectangle.h"

#include <cstdint>
#include <vector>

// Cuts one pixel into rows x columns equal sub-pixels (at most 255 in all).
class PixelSubdivisionMatrix {
public:
    PixelSubdivisionMatrix(std::uint8_t rows, std::uint8_t columns);

    // Fills the sub-pixel rectangles of the given pixel; the matrix is a
    // scratch area of its single user, hence logically const.
    void subdividePixel(const Rectangle& pixel) const;
    std::uint8_t getSize() const { return static_cast<std::uint8_t>(m_subPixels.size()); }
    const Rectangle& getSubPixelDimensions(std::uint8_t index) const { return m_subPixels[index]; }

private:
    std::uint8_t m_rows;
    std::uint8_t m_columns;
    mutable std::vector<Rectangle> m_subPixels;
};
