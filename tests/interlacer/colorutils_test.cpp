/*
 * Checks the named palettes colour by colour, then the gradient that blends neighbouring colours
 * of a palette. The gradient cases run in one table, compared with a small tolerance, and the
 * palettes of no colour and of one colour follow separately.
 */
#include "interlacer/colorutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Blends are worked out in floating point, so each channel may differ by a rounding error; the
// text in where names the failing case.
void expectColor(const Color& actual, const Color& expected, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, 1e-12) << where;
    EXPECT_NEAR(actual.g, expected.g, 1e-12) << where;
    EXPECT_NEAR(actual.b, expected.b, 1e-12) << where;
}

TEST(ColorUtilsTest, PalettesHoldTheirColoursInOrder) {
    const Color r{1, 0, 0}, g{0, 1, 0}, b{0, 0, 1}, c{0, 1, 1}, m{1, 0, 1}, y{1, 1, 0}, w{1, 1, 1},
        k{0, 0, 0};
    EXPECT_EQ(ColorUtils::RGB, (std::vector<Color>{r, g, b}));
    EXPECT_EQ(ColorUtils::WRW, (std::vector<Color>{w, r, w}));
    EXPECT_EQ(ColorUtils::WKW, (std::vector<Color>{w, k, w}));
    EXPECT_EQ(ColorUtils::KW, (std::vector<Color>{k, w}));
    EXPECT_EQ(ColorUtils::RYGCBM, (std::vector<Color>{r, y, g, c, b, m}));
    EXPECT_EQ(ColorUtils::RGBMCY, (std::vector<Color>{r, g, b, m, c, y}));
}

TEST(ColorUtilsTest, GradientRunsThroughThePaletteAsALoop) {
    struct Case {
        double x;
        const std::vector<Color>* palette;
        Color expected;
    };
    const auto* six = &ColorUtils::RYGCBM;
    // The fraction of x times the colour count gives t: 2.5 / 6 gives 2.5, halfway from colour 2
    // (green) to colour 3 (cyan). For WKW, 0.3 gives 0.9, nine tenths of the way from white to
    // black.
    const Case cases[] = {
        {0.0, six, {1, 0, 0}},
        {0.5 / 6, six, {1, 0.5, 0}},
        {1.0 / 6, six, {1, 1, 0}},
        {1.5 / 6, six, {0.5, 1, 0}},
        {2.5 / 6, six, {0, 1, 0.5}},
        {3.5 / 6, six, {0, 0.5, 1}},
        {4.5 / 6, six, {0.5, 0, 1}},
        {5.5 / 6, six, {1, 0, 0.5}}, // magenta back into red
        {1.0, six, {1, 0, 0}},
        {7.0 + 0.5 / 6, six, {1, 0.5, 0}},
        {-0.25, &ColorUtils::KW, {0.5, 0.5, 0.5}}, // fraction 0.75: white back into black
        {0.25, &ColorUtils::KW, {0.5, 0.5, 0.5}},
        {std::nextafter(1.0, 0.0), six, {1, 0, 0}},
        {-1e-20, six, {1, 0, 0}}, // the fraction rounds to 1, t to the colour count
        {0.3, &ColorUtils::WKW, {1 - 0.9, 1 - 0.9, 1 - 0.9}},
    };
    for (const Case& c : cases)
        expectColor(ColorUtils::gradient(c.x, *c.palette), c.expected, "x = " + std::to_string(c.x));
    // No colours give a default Color, and a single colour has only itself to blend with.
    EXPECT_EQ(ColorUtils::gradient(0.5, {}), Color{});
    EXPECT_EQ(ColorUtils::gradient(0.75, {Color{0.2, 0.4, 0.6}}), (Color{0.2, 0.4, 0.6}));
}

} // namespace
