#include "interlacer/colorimage.h"

#include <cstddef>

ColorImage::ColorImage(unsigned int width, unsigned int height, const Color& color)
    : m_width(width)
    , m_height(height)
    , m_color(color) {}

bool ColorImage::readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    if (rows == 0)
        return true;
    if (m_width == 0 || y >= m_height || rows > m_height - y)
        return false;
    const std::uint16_t quanta[3] = {Color::toQuantum(m_color.r), Color::toQuantum(m_color.g),
                                     Color::toQuantum(m_color.b)};
    const std::size_t count = std::size_t(m_width) * rows;
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        rgb[0] = quanta[0];
        rgb[1] = quanta[1];
        rgb[2] = quanta[2];
    }
    return true;
}
