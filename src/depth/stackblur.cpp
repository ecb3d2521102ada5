#include "depth/stackblur.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {
using Sums = std::array<std::uint64_t, 4>;

// Dividing by the window size is the inner loop's cost; a table of quotients
// replaces it while the table stays small.
class WindowAverage {
public:
    explicit WindowAverage(std::uint64_t windowSize)
        : m_windowSize(windowSize) {
        if (windowSize <= MAX_TABLE_WINDOW) {
            m_quotients.resize(std::size_t(255 * windowSize + 1));
            for (std::size_t sum = 0; sum < m_quotients.size(); ++sum)
                m_quotients[sum] = std::uint8_t(sum / windowSize);
        }
    }

    std::uint32_t operator()(std::uint64_t sum) const {
        return m_quotients.empty() ? std::uint32_t(sum / m_windowSize) : m_quotients[sum];
    }

private:
    static constexpr std::uint64_t MAX_TABLE_WINDOW = 4097;
    std::uint64_t m_windowSize;
    std::vector<std::uint8_t> m_quotients;
};

void add(Sums& sums, std::uint32_t pixel, std::uint64_t times = 1) {
    sums[0] += std::uint64_t(pixel >> 24) * times;
    sums[1] += std::uint64_t((pixel >> 16) & 0xff) * times;
    sums[2] += std::uint64_t((pixel >> 8) & 0xff) * times;
    sums[3] += std::uint64_t(pixel & 0xff) * times;
}

void subtract(Sums& sums, std::uint32_t pixel) {
    sums[0] -= pixel >> 24;
    sums[1] -= (pixel >> 16) & 0xff;
    sums[2] -= (pixel >> 8) & 0xff;
    sums[3] -= pixel & 0xff;
}

std::uint32_t average(const Sums& sums, const WindowAverage& divide) {
    return (divide(sums[0]) << 24) | (divide(sums[1]) << 16) | (divide(sums[2]) << 8) | divide(sums[3]);
}

const std::uint32_t* row(const QImage& image, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

// Blurs one row of `count` pixels. The first window costs min(radius, count)
// additions; every later pixel one subtraction and one addition per channel.
void blurRow(const std::uint32_t* in, std::uint32_t* out, int count, int radius,
             const WindowAverage& divide) {
    const int last = count - 1;
    auto at = [&](long long index) { return in[std::clamp<long long>(index, 0, last)]; };

    // Window of column 0: the first pixel stands for the radius + 1 columns up
    // to 0, the last pixel for those beyond the row's end.
    Sums sums{};
    add(sums, in[0], std::uint64_t(radius) + 1);
    const int inside = std::min(radius, last);
    for (int k = 1; k <= inside; ++k)
        add(sums, in[k]);
    if (radius > inside)
        add(sums, in[last], std::uint64_t(radius - inside));

    for (int x = 0; x < count; ++x) {
        out[x] = average(sums, divide);
        subtract(sums, at(static_cast<long long>(x) - radius));
        add(sums, at(static_cast<long long>(x) + radius + 1));
    }
}

// The same window down every column, kept as one running sum per column so
// that the image is still read row by row.
void blurColumns(const QImage& in, QImage& out, int radius, const WindowAverage& divide) {
    const int width = in.width();
    const int height = in.height();
    const int last = height - 1;
    std::vector<Sums> sums(std::size_t(width), Sums{});

    auto addRow = [&](int y, std::uint64_t times) {
        const std::uint32_t* pixels = row(in, y);
        for (int x = 0; x < width; ++x)
            add(sums[x], pixels[x], times);
    };
    addRow(0, std::uint64_t(radius) + 1);
    const int inside = std::min(radius, last);
    for (int k = 1; k <= inside; ++k)
        addRow(k, 1);
    if (radius > inside)
        addRow(last, std::uint64_t(radius - inside));

    for (int y = 0; y < height; ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        const std::uint32_t* leaving = row(in, std::clamp(y - radius, 0, last));
        const std::uint32_t* entering =
            row(in, int(std::clamp<long long>(static_cast<long long>(y) + radius + 1, 0, last)));
        for (int x = 0; x < width; ++x) {
            target[x] = average(sums[x], divide);
            subtract(sums[x], leaving[x]);
            add(sums[x], entering[x]);
        }
    }
}

QImage blurOnce(const QImage& source, int radius, const WindowAverage& divide) {
    QImage horizontal(source.size(), QImage::Format_ARGB32);
    QImage vertical(source.size(), QImage::Format_ARGB32);
    if (horizontal.isNull() || vertical.isNull())
        return {};
    for (int y = 0; y < source.height(); ++y)
        blurRow(row(source, y), reinterpret_cast<std::uint32_t*>(horizontal.scanLine(y)), source.width(),
                radius, divide);
    blurColumns(horizontal, vertical, radius, divide);
    return vertical;
}
} // namespace

QImage StackBlur::blur(const QImage& image, int radius, int passes) {
    if (radius < 1 || passes < 1)
        return image.copy();

    QImage current = image.convertToFormat(QImage::Format_ARGB32);
    const WindowAverage divide(2 * std::uint64_t(radius) + 1);
    for (int pass = 0; pass < passes && !current.isNull(); ++pass)
        current = blurOnce(current, radius, divide);
    return current;
}
