/*
 * Copies every row of an image into one vector at construction, so that later lookups read plain
 * memory; isValid() tells whether the copy succeeded.
 */
#pragma once

// Reads a whole image into plain memory for pixel checks.

#include "interlacer/image.h"

#include <array>
#include <cstdint>
#include <vector>

class CanvasPixels {
public:
    explicit CanvasPixels(const Image& image)
        : m_width(image.getWidth())
        , m_height(image.getHeight())
        , m_rgb(std::size_t(m_width) * m_height * 3) {
        m_valid = image.readPixels(0, m_height, m_rgb.data());
    }

    bool isValid() const { return m_valid; }
    unsigned int width() const { return m_width; }
    unsigned int height() const { return m_height; }
    std::array<std::uint16_t, 3> at(unsigned int x, unsigned int y) const {
        // Three quanta a pixel, row after row: with width 5, pixel (2, 1) starts at (5 + 2) * 3 =
        // 21.
        const std::uint16_t* p = &m_rgb[(std::size_t(y) * m_width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    const std::uint16_t* row(unsigned int y) const { return &m_rgb[std::size_t(y) * m_width * 3]; }

private:
    unsigned int m_width;
    unsigned int m_height;
    std::vector<std::uint16_t> m_rgb;
    bool m_valid = false;
};
