#pragma once

#include "interlacer/image.h"

// A computed view of one solid colour; it holds no pixels.
class ColorImage : public Image {
public:
    ColorImage(unsigned int width, unsigned int height, const Color& color);

    unsigned int getWidth() const override { return m_width; }
    unsigned int getHeight() const override { return m_height; }
    // The colour at any coordinate, inside the image or not.
    Color getColor(unsigned int, unsigned int) const override { return m_color; }
    void setColor(unsigned int, unsigned int, const Color&) override {}
    bool readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;

private:
    unsigned int m_width;
    unsigned int m_height;
    Color m_color;
};
