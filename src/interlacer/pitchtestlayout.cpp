#include "interlacer/pitchtestlayout.h"

#include "interlacer/sharedrowcanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    // The bar repeats its row but where the label lies: its rows are shared,
    // and the label is drawn on a piece of the bar just wide enough for it.
    SharedRowCanvas bar(m_stripWidth, m_stripHeight, page.getHorizontalResolution(),
                        page.getVerticalResolution());
    if (bar.getWidth() == 0 || !bar.compositeStretched(row, 0, 0, m_stripHeight, nullptr))
        return std::unexpected(bar.errorString());
    // A label of 0 points would be drawn at the library's default size.
    if (fontSize() > 0) {
        if (const auto drawn = drawLabel(bar, row, strip.label); !drawn)
            return drawn;
    }
    page.composite(bar, m_margin, strip.top);
    if (!page.errorString().isEmpty())
        return std::unexpected(page.errorString());
    return {};
}

std::expected<void, QString> PitchTestLayout::drawLabel(Canvas& bar, const Image& row,
                                                        const QString& text) const {
    const double hres = bar.getHorizontalResolution(), vres = bar.getVerticalResolution();
    Canvas probe(1, 1, hres, vres);
    probe.setFontSize(fontSize());
    const double width = probe.textWidth(text);
    // Room for overhanging glyphs on both sides; the whole bar when in doubt.
    const double margin = 2.0 * fontSize();
    const double centre = m_stripWidth / 2.0;
    unsigned int left = 0, right = m_stripWidth;
    if (width >= 0.0) {
        left = unsigned(std::clamp(std::floor(centre - width / 2.0 - margin), 0.0, double(m_stripWidth)));
        right = unsigned(
            std::clamp(std::ceil(centre + width / 2.0 + margin), double(left), double(m_stripWidth)));
    }
    if (right <= left)
        return {};
    Canvas piece(right - left, m_stripHeight, hres, vres);
    Canvas pieceRow(right - left, 1, hres, vres);
    std::vector<std::uint16_t> pixels(std::size_t(row.getWidth()) * 3);
    if (piece.getWidth() == 0 || pieceRow.getWidth() == 0 || !row.readPixels(0, 1, pixels.data()) ||
        !pieceRow.writePixels(Window<unsigned int>(0, 0, right - left, 1),
                              pixels.data() + std::size_t(left) * 3, 0) ||
        !piece.compositeStretched(pieceRow, 0, 0, m_stripHeight, nullptr))
        return std::unexpected(piece.errorString().isEmpty() ? pieceRow.errorString() : piece.errorString());
    piece.setFontSize(fontSize());
    piece.annotateAt(text, -int(left), 0, m_stripWidth, m_stripHeight);
    bar.composite(piece, left, 0);
    if (!bar.errorString().isEmpty())
        return std::unexpected(bar.errorString());
    return {};
}

QString PitchTestLayout::label(double size) { return QString::number(1.0 / size, 'f', 3); }
