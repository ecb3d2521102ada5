#include "interlacer/pixelsubdivisionmatrix.h"

#include <algorithm>

namespace {
// The sub-pixel count is an 8-bit value; a larger request keeps the most rows
// and columns whose product still fits.
std::uint8_t fittingColumns(std::uint8_t rows, std::uint8_t columns) {
    if (rows == 0)
        return columns;
    return static_cast<std::uint8_t>(std::min<unsigned>(columns, 255u / rows));
}
} // namespace

PixelSubdivisionMatrix::PixelSubdivisionMatrix(std::uint8_t rows, std::uint8_t columns)
    : m_rows(rows)
    , m_columns(fittingColumns(rows, columns))
    , m_subPixels(std::size_t(m_rows) * m_columns) {}

void PixelSubdivisionMatrix::subdividePixel(const Rectangle& pixel) const {
    if (m_rows == 0 || m_columns == 0)
        return;
    const double w = pixel.m_width / m_columns;
    const double h = pixel.m_height / m_rows;
    for (unsigned i = 0; i < m_rows; ++i) {
        for (unsigned j = 0; j < m_columns; ++j) {
            Rectangle& sub = m_subPixels[i * m_columns + j];
            sub.m_x = pixel.m_x + j * w;
            sub.m_y = pixel.m_y + i * h;
            sub.m_width = w;
            sub.m_height = h;
        }
    }
}
