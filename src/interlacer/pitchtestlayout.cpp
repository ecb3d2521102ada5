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

std::expected<void, QString> PitchTestLayout::drawStrip(Canvas& page, int k, const Image& row) const {
    const Strip& strip = m_strips[k];
    Canvas bar(m_stripWidth, m_stripHeight, page.getHorizontalResolution(), page.getVerticalResolution());
    if (bar.getWidth() == 0 || !bar.compositeStretched(row, 0, 0, m_stripHeight, nullptr))
        return std::unexpected(bar.errorString());
    // A label of 0 points would be drawn at the library's default size.
    if (fontSize() > 0) {
        bar.setFontSize(fontSize());
        bar.annotate(strip.label, 0, 0, m_stripWidth, m_stripHeight);
    }
    page.composite(bar, m_margin, strip.top);
    if (!page.errorString().isEmpty())
        return std::unexpected(page.errorString());
    return {};
}

QString PitchTestLayout::label(double size) { return QString::number(1.0 / size, 'f', 3); }
