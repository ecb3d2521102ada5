#include "depth/boxwindow.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {
using PixelLanes::Lanes;
using PixelLanes::pack;
using PixelLanes::unpack;
using Sums = std::array<std::uint64_t, 4>;

// With size <= 2^l and sum < 2^(8 + l), m = ceil(2^k / size) for k = 8 + 2l
// gives floor(sum / size) exactly: the error m x size - 2^k stays below 2^l, so
// sum x error < 2^k. The product sum x m stays below 2^(17 + 2l).
constexpr int MAX_EXACT_BITS = 23;

void add(Sums& sums, std::uint32_t pixel, std::uint64_t times = 1) {
    sums[0] += std::uint64_t(pixel >> 24) * times;
    sums[1] += std::uint64_t((pixel >> 16) & 0xff) * times;
    sums[2] += std::uint64_t((pixel >> 8) & 0xff) * times;
    sums[3] += std::uint64_t(pixel & 0xff) * times;
}

void slide(Sums& sums, std::uint32_t leaving, std::uint32_t entering) {
    sums[0] += std::uint64_t(entering >> 24) - std::uint64_t(leaving >> 24);
    sums[1] += std::uint64_t((entering >> 16) & 0xff) - std::uint64_t((leaving >> 16) & 0xff);
    sums[2] += std::uint64_t((entering >> 8) & 0xff) - std::uint64_t((leaving >> 8) & 0xff);
    sums[3] += std::uint64_t(entering & 0xff) - std::uint64_t(leaving & 0xff);
}
} // namespace

BoxWindow::BoxWindow(int radius)
    : m_radius(std::max(1, radius))
    , m_size(2 * std::uint64_t(m_radius) + 1)
    , m_inverse(1.0f / float(m_size)) {
    const int bits = int(std::bit_width(m_size - 1)); // size <= 2^bits
    if (bits <= MAX_EXACT_BITS) {
        m_exact = true;
        m_shift = 8 + 2 * bits;
        m_multiplier = ((std::uint64_t(1) << m_shift) + m_size - 1) / m_size;
    }
}

void BoxWindow::blurRow(const std::uint32_t* in, std::uint32_t* out, int count) const {
    if (fitsLanes())
        blurRowInLanes(in, out, count);
    else
        blurWideRow(in, out, count);
}

// Window of column 0: the first pixel stands for the radius + 1 columns up to
// 0, the last pixel for those beyond the row's end. Later pixels slide it.
void BoxWindow::blurRowInLanes(const std::uint32_t* in, std::uint32_t* out, int count) const {
    const int last = count - 1;
    const int inside = std::min(m_radius, last);
    Lanes sums = unpack(in[0]) * (m_radius + 1);
    for (int k = 1; k <= inside; ++k)
        sums += unpack(in[k]);
    sums += unpack(in[last]) * (m_radius - inside);

    for (int x = 0; x < count; ++x) {
        out[x] = pack(divide(sums));
        sums += unpack(in[std::min(x + m_radius + 1, last)]) - unpack(in[std::max(x - m_radius, 0)]);
    }
}

void BoxWindow::blurWideRow(const std::uint32_t* in, std::uint32_t* out, int count) const {
    const int last = count - 1;
    const long long radius = m_radius;
    Sums sums{};
    add(sums, in[0], std::uint64_t(radius) + 1);
    const int inside = int(std::min<long long>(radius, last));
    for (int k = 1; k <= inside; ++k)
        add(sums, in[k]);
    if (radius > inside)
        add(sums, in[last], std::uint64_t(radius - inside));

    for (int x = 0; x < count; ++x) {
        out[x] = (divide(sums[0]) << 24) | (divide(sums[1]) << 16) | (divide(sums[2]) << 8) | divide(sums[3]);
        const std::uint32_t leaving = in[std::max<long long>(x - radius, 0)];
        const std::uint32_t entering = in[std::min<long long>(x + radius + 1, last)];
        slide(sums, leaving, entering);
    }
}
