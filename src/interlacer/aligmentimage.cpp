#include "interlacer/aligmentimage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

AligmentImage::AligmentImage(unsigned int width, unsigned int height, double offset)
    : m_width(width)
    , m_height(height)
    , m_offset(offset)
    , m_period(width / 10.0) {}

double AligmentImage::grey(unsigned int x) const {
    if (m_width == 0)
        return 1.0;
    // Wrapped into the image width first, then into one period.
    const double c = (x - m_offset) / m_width;
    const double u = (c - std::floor(c)) * m_width / m_period;
    const double t = u - std::floor(u);
    return std::abs(std::cos(std::numbers::pi * t));
}

Color AligmentImage::getColor(unsigned int x, unsigned int) const {
    const double g = grey(x);
    return {g, g, g};
}

bool AligmentImage::readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    if (rows == 0)
        return true;
    if (m_width == 0 || y >= m_height || rows > m_height - y)
        return false;
    const std::size_t rowLength = std::size_t(m_width) * 3;
    for (unsigned int x = 0; x < m_width; ++x)
        std::fill_n(rgb + 3 * std::size_t(x), 3, Color::toQuantum(grey(x)));
    for (unsigned int r = 1; r < rows; ++r)
        std::copy_n(rgb, rowLength, rgb + r * rowLength);
    return true;
}
