#include "interlacer/pitchtestlayout.h"

#include <cmath>

namespace {
// Nearest whole pixel, halves away from zero; nothing below zero.
unsigned int nearest(double value) { return value > 0.0 ? static_cast<unsigned int>(std::round(value)) : 0; }
} // namespace

PitchTestLayout::PitchTestLayout(unsigned int width, unsigned int height, double startSize, double endSize) {
    const double u = height / 51.0;
    m_stripHeight = nearest(4.0 * u);
    m_margin = nearest(u);
    m_stripWidth = nearest(width - 2.0 * u);
    // Summed strip by strip, so that the tops round as the page was measured.
    double top = u;
    for (int k = 0; k < StripCount; ++k) {
        const double size = startSize + k * (endSize - startSize) / (StripCount - 1);
        m_strips[k] = Strip{nearest(top), size, label(size)};
        top += 5.0 * u;
    }
}

QString PitchTestLayout::label(double size) { return QString::number(1.0 / size, 'f', 3); }
