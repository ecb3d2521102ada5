/*
 * Draws mechanical pitch tests on small canvases and compares the 16-bit pixels with colours
 * worked out independently from the line geometry. Positions of the strips, margin and strip size
 * come from PitchTestLayout, built with the same page and lens sizes as the drawing, while onLine
 * decides which columns are dark and matches compares the channels. One test walks guide, strips,
 * gaps and margins; the other checks that equal sizes give identical strips.
 */
#include "interlacer/mechanicalpitchtest.h"

#include "interlacer/pitchtestlayout.h"

#include "canvaspixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Failure messages print the number of the enumerator, so 0 stands for white, 1 for black and 2
// for red.
enum class Expected { White, Black, Red };

// What a line pattern of the given period shows at a pixel: lines a third
// of the period wide, centred at first + j period inches from the left
// edge. Empty for pixels whose centre lies on a line edge.
std::optional<bool> onLine(unsigned int x, double resolution, double first, double period) {
    const double centre = (x + 0.5) / resolution;
    const double t = (centre - first) / period;
    const double distance = std::abs(t - std::round(t)) * period;
    // Within 2% of a pixel of an edge, floating-point rounding could tip the answer either way, so
    // such pixels are left unjudged. At 100 ppi with first 0.05 and period 0.1, column 3 is 0.015
    // from the centre, inside the half width of 0.0167, and column 2 is 0.025 away, outside it.
    if (std::abs(distance - period / 6) < 0.02 / resolution)
        return std::nullopt;
    return distance < period / 6;
}

std::string describe(const std::array<std::uint16_t, 3>& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

bool matches(const std::array<std::uint16_t, 3>& p, Expected expected) {
    // Channels run from 0 to 65535; two steps of slack at either end absorb rounding in the
    // drawing.
    const auto high = [](std::uint16_t q) { return q >= 65533; };
    const auto low = [](std::uint16_t q) { return q <= 2; };
    switch (expected) {
    case Expected::White: return high(p[0]) && high(p[1]) && high(p[2]);
    case Expected::Black: return low(p[0]) && low(p[1]) && low(p[2]);
    case Expected::Red: return high(p[0]) && low(p[1]) && low(p[2]);
    }
    return false;
}

TEST(MechanicalPitchTestTest, StripsShowBlackLinesAtTheirLensSizeBesideTheRedGuide) {
    struct Case {
        unsigned int width, height;
        double hres, vres, start, end;
    };
    const Case cases[] = {
        {400, 102, 100, 100, 0.1, 0.09},
        {400, 102, 100, 50, 1 / 12.0, 1 / 12.0},
        {331, 153, 120, 120, 1 / 9.0, 1 / 11.0},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height, c.hres, c.vres);
        MechanicalPitchTest test(c.start, c.end);
        ASSERT_TRUE(test.generate(canvas));
        EXPECT_TRUE(test.errorString().isEmpty());
        const CanvasPixels pixels(canvas);
        const PitchTestLayout layout(c.width, c.height, c.start, c.end);
        const unsigned int m = layout.margin(), s = layout.stripWidth(), e = layout.stripHeight();
        const auto guideColumns = unsigned(std::lround(c.start * c.hres));
        const double a = c.start;
        int failures = 0;
        const auto check = [&](unsigned int x, unsigned int y, Expected expected, const char* what) {
            // The count rises on every mismatch but only the first eight are described, so a badly
            // wrong page doesn't flood the output; the check on failures after the loops still
            // fails the test.
            if (!matches(pixels.at(x, y), expected) && ++failures <= 8)
                ADD_FAILURE() << what << " pixel " << x << "," << y << " is " << describe(pixels.at(x, y))
                              << " instead of " << int(expected) << " (page " << c.width << " x " << c.height
                              << ")";
        };
        // The guide: a red band a third of the start size wide at half of it.
        const auto guide = [&](unsigned int x, unsigned int y) {
            // x counts from the left edge of the strip, hence the added margin. With a start size
            // of 0.1 at 100 ppi the guide is 10 columns wide, and columns 3 to 6 are red.
            if (const auto red = onLine(x, c.hres, a / 2, a))
                check(m + x, y, *red && x < guideColumns ? Expected::Red : Expected::White, "guide");
        };
        for (int k = 0; k < PitchTestLayout::StripCount; ++k) {
            const PitchTestLayout::Strip& strip = layout.strips()[k];
            const unsigned int y = strip.top; // above the label
            for (unsigned int x = 0; x < s; ++x) {
                if (x < guideColumns) {
                    // The first line centre is half the start size for every strip, whatever its
                    // own size, so the black lines continue from the centre of the red band.
                    guide(x, y);
                } else if (const auto black = onLine(x, c.hres, a / 2, strip.size)) {
                    check(m + x, y, *black ? Expected::Black : Expected::White, "strip");
                }
            }
            // Between the strips the guide background runs down the page.
            const unsigned int gap = strip.top - 1;
            // The row above a strip counts as a gap if it lies below the top margin and past the
            // last row of the strip before. Strips that touch have no such row, and k == 0 keeps
            // the index from going below zero.
            if (gap >= m && (k == 0 || gap >= layout.strips()[k - 1].top + e)) {
                for (unsigned int x = 0; x < s; ++x) {
                    if (x < guideColumns)
                        guide(x, gap);
                    else
                        check(m + x, gap, Expected::White, "gap");
                }
            }
        }
        // Margins are white.
        for (unsigned int y = 0; y < c.height; ++y) {
            for (unsigned int x = 0; x < c.width; ++x) {
                if (y < m || y >= c.height - m || x < m || x >= m + s)
                    check(x, y, Expected::White, "margin");
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(MechanicalPitchTestTest, EqualStartAndEndSizesGiveTenEqualStrips) {
    Canvas canvas(300, 120, 100, 100);
    ASSERT_TRUE(MechanicalPitchTest(0.1, 0.1).generate(canvas));
    const CanvasPixels pixels(canvas);
    const PitchTestLayout layout(300, 120, 0.1, 0.1);
    const std::uint16_t* first = pixels.row(layout.strips()[0].top);
    for (const auto& strip : layout.strips()) {
        // A row holds three values per pixel, so 300 * 3 covers the whole page width, guide and
        // margins included.
        EXPECT_TRUE(std::equal(first, first + 300 * 3, pixels.row(strip.top))) << strip.top;
        EXPECT_EQ(strip.label, "10.000");
    }
}

} // namespace
