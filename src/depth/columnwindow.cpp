#include "depth/columnwindow.h"

#include <algorithm>

ColumnWindow::ColumnWindow(const BoxWindow& window, const std::uint8_t* bits, std::ptrdiff_t bytesPerLine,
                           int height, int first, int count)
    : m_window(window)
    , m_bits(bits)
    , m_bytesPerLine(bytesPerLine)
    , m_height(height)
    , m_first(first)
    , m_count(count)
    , m_sums(std::size_t(4) * std::size_t(count), 0) {
    // Window of row 0: the first row stands for the radius + 1 rows up to 0,
    // the last row for those beyond the image's end.
    const int last = height - 1;
    const int radius = window.radius();
    add(row(0), std::uint64_t(radius) + 1);
    const int inside = std::min(radius, last);
    for (int k = 1; k <= inside; ++k)
        add(row(k), 1);
    if (radius > inside)
        add(row(last), std::uint64_t(radius - inside));
}

const std::uint32_t* ColumnWindow::row(long long y) const {
    const long long clamped = std::clamp<long long>(y, 0, m_height - 1);
    return reinterpret_cast<const std::uint32_t*>(m_bits + clamped * m_bytesPerLine) + m_first;
}

void ColumnWindow::add(const std::uint32_t* pixels, std::uint64_t times) {
    std::uint64_t* alpha = m_sums.data();
    std::uint64_t* red = alpha + m_count;
    std::uint64_t* green = red + m_count;
    std::uint64_t* blue = green + m_count;
    for (int x = 0; x < m_count; ++x) {
        alpha[x] += std::uint64_t(pixels[x] >> 24) * times;
        red[x] += std::uint64_t((pixels[x] >> 16) & 0xff) * times;
        green[x] += std::uint64_t((pixels[x] >> 8) & 0xff) * times;
        blue[x] += std::uint64_t(pixels[x] & 0xff) * times;
    }
}

void ColumnWindow::nextRow(std::uint32_t* out) {
    std::uint64_t* alpha = m_sums.data();
    std::uint64_t* red = alpha + m_count;
    std::uint64_t* green = red + m_count;
    std::uint64_t* blue = green + m_count;
    const long long radius = m_window.radius();
    const std::uint32_t* leaving = row(m_y - radius);
    const std::uint32_t* entering = row(m_y + radius + 1);
    for (int x = 0; x < m_count; ++x) {
        out[x] = (m_window.divide(alpha[x]) << 24) | (m_window.divide(red[x]) << 16) |
                 (m_window.divide(green[x]) << 8) | m_window.divide(blue[x]);
        alpha[x] += std::uint64_t(entering[x] >> 24) - std::uint64_t(leaving[x] >> 24);
        red[x] += std::uint64_t((entering[x] >> 16) & 0xff) - std::uint64_t((leaving[x] >> 16) & 0xff);
        green[x] += std::uint64_t((entering[x] >> 8) & 0xff) - std::uint64_t((leaving[x] >> 8) & 0xff);
        blue[x] += std::uint64_t(entering[x] & 0xff) - std::uint64_t(leaving[x] & 0xff);
    }
    ++m_y;
}
