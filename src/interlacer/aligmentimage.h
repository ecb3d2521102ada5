#pragma once

#include "interlacer/image.h"

// A computed view of ten bright vertical lines: grey |cos(pi t)| over each
// tenth of the width, shifted right by the offset (pixels). It holds no
// pixels; every row is the same.
class AligmentImage : public Image {
public:
    AligmentImage(unsigned int width, unsigned int height, double offset);

    unsigned int getWidth() const override { return m_width; }
    unsigned int getHeight() const override { return m_height; }
    Color getColor(unsigned int x, unsigned int y) const override;
    void setColor(unsigned int, unsigned int, const Color&) override {}
    // Computes one row and repeats it.
    bool readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;

    double offset() const { return m_offset; }
    double period() const { return m_period; }

private:
    double grey(unsigned int x) const;

    unsigned int m_width;
    unsigned int m_height;
    double m_offset;
    double m_period;
};
