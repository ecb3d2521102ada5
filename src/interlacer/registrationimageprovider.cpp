#include "interlacer/registrationimageprovider.h"

#include "interlacer/registrationimage.h"

#include <cmath>

RegistrationImageProvider::RegistrationImageProvider(Data&& data)
    : m_data(data)
    , m_widthInInches(data.width / data.horizontalResolution)
    , m_pixelWidth(1.0 / data.horizontalResolution)
    , m_e(data.cellSize * data.cellSize * data.horizontalResolution)
    , m_lensCount(std::lround(m_widthInInches / data.cellSize) & ~1L) {
    const Color red{1.0, 0.0, 0.0}, black{0.0, 0.0, 0.0};
    const double c = data.cellSize;
    const double u = std::round((m_widthInInches / 2.0 - data.margin) / c) * c;
    const double quarter = std::round(m_lensCount / 4.0) * c;
    for (int g = 0; g < 100; ++g)
        m_bars.push_back({red, 0.8 * c, 0.0, 3.0 * g * m_e / 100.0});
    m_bars.push_back({black, c, 0.0, 0.0});
    m_bars.push_back({black, 2.0 * m_pixelWidth, -quarter, 0.0});
    m_bars.push_back({black, 2.0 * m_pixelWidth, quarter, 0.0});
    for (int g = 0; g < 100; ++g) {
        m_bars.push_back({red, 0.8 * c, u, 3.0 * g * m_e / 100.0});
        m_bars.push_back({red, 0.8 * c, -u, 3.0 * g * m_e / 100.0});
    }
    m_bars.push_back({black, c, u, 0.0});
    m_bars.push_back({black, c, -u, 0.0});
}

std::unique_ptr<Image> RegistrationImageProvider::getImage(std::uint16_t index) const {
    return std::make_unique<RegistrationImage>(m_data.width, m_data.height, m_data.horizontalResolution,
                                               m_data.verticalResolution, index, m_data.viewCount, m_bars);
}
