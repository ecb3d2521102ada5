#include "depth/columnwindow.h"

#include <algorithm>

using PixelLanes::pack;
using PixelLanes::unpack;

namespace {
constexpr int PREFETCH_ROWS = 8;
}

ColumnWindow::ColumnWindow(const BoxWindow& window, const std::uint8_t* bits, std::ptrdiff_t bytesPerLine,
                           int height, int first, int count, int firstRow)
    : m_window(window)
    , m_bits(bits)
    , m_bytesPerLine(bytesPerLine)
    , m_height(height)
    , m_first(first)
    , m_count(count)
    , m_y(firstRow) {
    if (window.fitsLanes())
        m_lanes.assign(std::size_t(count), PixelLanes::Lanes{});
    else
        m_sums.assign(std::size_t(4) * std::size_t(count), 0);

    // The window of rows firstRow - radius to firstRow + radius, with the rows
    // beyond either edge standing in for the edge row: each row is added once,
    // times the number of window places it fills.
    const long long last = height - 1;
    const long long top = static_cast<long long>(firstRow) - window.radius();
    const long long bottom = static_cast<long long>(firstRow) + window.radius();
    if (last == 0) {
        add(row(0), window.size());
        return;
    }
    if (top <= 0)
        add(row(0), std::uint64_t(std::min(bottom, 0LL) - top + 1));
    for (long long y = std::max(top, 1LL); y <= std::min(bottom, last - 1); ++y)
        add(row(y), 1);
    if (bottom >= last)
        add(row(last), std::uint64_t(bottom - std::max(top, last) + 1));
}

const std::uint32_t* ColumnWindow::row(long long y) const {
    const long long clamped = std::clamp<long long>(y, 0, m_height - 1);
    return reinterpret_cast<const std::uint32_t*>(m_bits + clamped * m_bytesPerLine) + m_first;
}

void ColumnWindow::add(const std::uint32_t* pixels, std::uint64_t times) {
    if (!m_lanes.empty()) {
        // times <= size, so every lane stays below 255 x size.
        const int weight = int(times);
        for (int x = 0; x < m_count; ++x)
            m_lanes[std::size_t(x)] += unpack(pixels[x]) * weight;
        return;
    }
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
    const long long radius = m_window.radius();
    const std::uint32_t* leaving = row(m_y - radius);
    const std::uint32_t* entering = row(m_y + radius + 1);
    // The rows come from far apart in memory, too many streams for the
    // processor to foresee: the row entering a few steps on is asked for now.
    const auto* ahead = reinterpret_cast<const char*>(row(m_y + radius + 1 + PREFETCH_ROWS));
    for (int byte = 0; byte < m_count * 4; byte += 64)
        __builtin_prefetch(ahead + byte);
    ++m_y;
    if (!m_lanes.empty()) {
        PixelLanes::Lanes* sums = m_lanes.data();
        for (int x = 0; x < m_count; ++x) {
            out[x] = pack(m_window.divide(sums[x]));
            sums[x] += unpack(entering[x]) - unpack(leaving[x]);
        }
        return;
    }
    std::uint64_t* alpha = m_sums.data();
    std::uint64_t* red = alpha + m_count;
    std::uint64_t* green = red + m_count;
    std::uint64_t* blue = green + m_count;
    for (int x = 0; x < m_count; ++x) {
        out[x] = (m_window.divide(alpha[x]) << 24) | (m_window.divide(red[x]) << 16) |
                 (m_window.divide(green[x]) << 8) | m_window.divide(blue[x]);
        alpha[x] += std::uint64_t(entering[x] >> 24) - std::uint64_t(leaving[x] >> 24);
        red[x] += std::uint64_t((entering[x] >> 16) & 0xff) - std::uint64_t((leaving[x] >> 16) & 0xff);
        green[x] += std::uint64_t((entering[x] >> 8) & 0xff) - std::uint64_t((leaving[x] >> 8) & 0xff);
        blue[x] += std::uint64_t(entering[x] & 0xff) - std::uint64_t(leaving[x] & 0xff);
    }
}
