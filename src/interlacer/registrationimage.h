#pragma once

#include "interlacer/image.h"
#include "interlacer/registrationbar.h"

#include <cstdint>
#include <vector>

// One view of the registration marks, computed: white with the bars laid
// over it in order, each blended in by the share of the pixel it covers.
class RegistrationImage : public Image {
public:
    RegistrationImage(unsigned int width, unsigned int height, double horizontalResolution,
                      double verticalResolution, std::uint16_t view, std::uint16_t viewCount,
                      std::vector<RegistrationBar> bars);

    unsigned int getWidth() const override { return m_width; }
    unsigned int getHeight() const override { return m_height; }
    Color getColor(unsigned int x, unsigned int y) const override;
    void setColor(unsigned int, unsigned int, const Color&) override {}
    // Lays each bar over the few pixels it touches instead of testing every
    // bar at every pixel; the result equals getColor's.
    bool readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;

private:
    double barCenter(const RegistrationBar& bar) const;
    void blend(Color& color, const RegistrationBar& bar, double center, unsigned int x) const;

    unsigned int m_width;
    unsigned int m_height;
    double m_horizontalResolution;
    double m_verticalResolution;
    std::uint16_t m_view;
    std::uint16_t m_viewCount;
    double m_widthInInches;
    double m_pixelWidth;
    std::vector<RegistrationBar> m_bars;
};
