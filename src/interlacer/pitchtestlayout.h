#pragma once

#include "interlacer/canvas.h"

#include <QString>

#include <array>
#include <expected>

// Where the ten strips of a pitch test lie on a page of width x height
// pixels. The page is 51 units u = height / 51 high: one unit of margin at
// the top and bottom, ten strips four units high with one unit between
// them, inset by one unit on the left and right. The candidate lens or cell
// sizes step evenly in size from the start to the end size.
class PitchTestLayout {
public:
    static constexpr int StripCount = 10;

    struct Strip {
        unsigned int top;
        double size;   // inches
        QString label; // the pitch, 1 / size, with three decimals
    };

    PitchTestLayout(unsigned int width, unsigned int height, double startSize, double endSize);

    unsigned int stripHeight() const { return m_stripHeight; }
    unsigned int stripWidth() const { return m_stripWidth; }
    unsigned int margin() const { return m_margin; }
    unsigned int fontSize() const { return m_stripHeight / 3; }
    const std::array<Strip, StripCount>& strips() const { return m_strips; }
    // False for pages too low or too narrow to hold a strip of one pixel.
    bool isDrawable() const { return m_stripHeight > 0 && m_stripWidth > 0; }

    // Draws strip k on the page: its pattern row, the same all the way down,
    // stretched to the strip height and labelled with the strip's pitch. The
    // error says why the image library failed, when it says.
    std::expected<void, QString> drawStrip(Canvas& page, int k, const Image& row) const;

    // "%.3f" of 1 / size, with a point whatever the locale.
    static QString label(double size);

private:
    std::expected<void, QString> drawLabel(Canvas& bar, const Image& row, const QString& text) const;

    unsigned int m_stripHeight;
    unsigned int m_stripWidth;
    unsigned int m_margin;
    std::array<Strip, StripCount> m_strips;
};
