#include "interlacer/registrationimage.h"

#include <algorithm>
#include <cmath>

RegistrationImage::RegistrationImage(unsigned int width, unsigned int height, double horizontalResolution,
                                     double verticalResolution, std::uint16_t view, std::uint16_t viewCount,
                                     std::vector<RegistrationBar> bars)
    : m_width(width)
    , m_height(height)
    , m_horizontalResolution(horizontalResolution)
    , m_verticalResolution(verticalResolution)
    , m_view(view)
    , m_viewCount(viewCount)
    , m_widthInInches(width / horizontalResolution)
    , m_pixelWidth(1.0 / horizontalResolution)
    , m_bars(std::move(bars)) {}

double RegistrationImage::barCenter(const RegistrationBar& bar) const {
    const double phase = m_viewCount > 1 ? double(m_view) / (m_viewCount - 1) - 0.5 : 0.0;
    return bar.speed * phase + bar.position;
}

void RegistrationImage::blend(Color& color, const RegistrationBar& bar, double center, unsigned int x) const {
    const double left = x * m_pixelWidth - m_widthInInches / 2.0;
    const double right = (x + 1) * m_pixelWidth - m_widthInInches / 2.0;
    const double overlap =
        std::min(center + bar.width / 2.0, right) - std::max(center - bar.width / 2.0, left);
    const double coverage = std::max(overlap, 0.0) / m_pixelWidth;
    color = color * (1.0 - coverage) + bar.color * coverage;
}

Color RegistrationImage::getColor(unsigned int x, unsigned int) const {
    Color color{1.0, 1.0, 1.0};
    for (const RegistrationBar& bar : m_bars)
        blend(color, bar, barCenter(bar), x);
    return color;
}

bool RegistrationImage::readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    if (rows == 0)
        return true;
    if (y >= m_height || rows > m_height - y)
        return false;
    std::vector<Color> row(m_width, Color{1.0, 1.0, 1.0});
    const double half = m_widthInInches / 2.0;
    for (const RegistrationBar& bar : m_bars) {
        const double center = barCenter(bar);
        // Pixels outside this range have no overlap, and a zero coverage leaves a colour as it is.
        const double first = std::floor((center - bar.width / 2.0 + half) / m_pixelWidth) - 1.0;
        const double last = std::ceil((center + bar.width / 2.0 + half) / m_pixelWidth) + 1.0;
        const auto begin = static_cast<unsigned int>(std::clamp(first, 0.0, double(m_width)));
        const auto end = static_cast<unsigned int>(std::clamp(last + 1.0, 0.0, double(m_width)));
        for (unsigned int x = begin; x < end; ++x)
            blend(row[x], bar, center, x);
    }
    for (unsigned int r = 0; r < rows; ++r) {
        std::uint16_t* target = rgb + std::size_t(r) * m_width * 3;
        for (unsigned int x = 0; x < m_width; ++x) {
            target[3 * x] = Color::toQuantum(row[x].r);
            target[3 * x + 1] = Color::toQuantum(row[x].g);
            target[3 * x + 2] = Color::toQuantum(row[x].b);
        }
    }
    return true;
}
