/*
 * Renders optical pitch test pages and compares selected rows with rows worked out separately by
 * the reference optics. Each case draws a canvas, takes the strip positions from PitchTestLayout
 * and builds two kinds of expected row: a grey background for the whole page and a palette row for
 * each strip. The rows go through one comparison with a tolerance, and its mismatches add up in a
 * counter that is checked at the end of the case.
 */
#include "interlacer/opticalpitchtest.h"

#include "interlacer/pitchtestlayout.h"

#include "canvaspixels.h"
#include "referenceoptics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Quanta = std::array<std::uint16_t, 3>;

// The reference row of quanta for views of solid colours or computed greys.
std::vector<std::uint16_t>
referenceRow(const reference::Optics& optics,
             const std::function<Quanta(unsigned int view, unsigned int x)>& color) {
    // The views are one row high because the colour depends on the view and x alone. Each view
    // keeps its own copy of the colour function.
    std::vector<reference::View> views;
    for (unsigned int v = 0; v < optics.views; ++v)
        views.push_back(
            {optics.windowWidth, 1, [v, color](unsigned int x, unsigned int) { return color(v, x); }});
    return reference::interlace(reference::weights(optics), views, optics.windowWidth, 1);
}

Quanta quanta(double r, double g, double b) {
    return {reference::quantum(r), reference::quantum(g), reference::quantum(b)};
}

TEST(OpticalPitchTestTest, BackgroundAndStripsFollowTheOptics) {
    struct Case {
        ColorImageType type;
        unsigned int width, height;
        double resolution, start, end;
        std::vector<Quanta> palette;
    };
    const std::vector<Quanta> sixColours{quanta(1, 0, 0), quanta(1, 1, 0), quanta(0, 1, 0),
                                         quanta(0, 1, 1), quanta(0, 0, 1), quanta(1, 0, 1)};
    const Case cases[] = {
        {ColorImageType::COLOR, 400, 102, 100, 1 / 12.0, 1 / 10.0, sixColours},
        {ColorImageType::BLACK_AND_WHITE,
         400,
         102,
         100,
         1 / 12.0,
         1 / 10.0,
         {quanta(0, 0, 0), quanta(1, 1, 1)}},
        {ColorImageType::COLOR, 257, 60, 90, 1 / 7.0, 1 / 7.0, sixColours},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height, c.resolution, c.resolution);
        OpticalPitchTest test(100, c.start, c.end, c.type);
        ASSERT_TRUE(test.generate(canvas));
        const CanvasPixels pixels(canvas);
        const PitchTestLayout layout(c.width, c.height, c.start, c.end);
        const unsigned int m = layout.margin(), s = layout.stripWidth(), e = layout.stripHeight();

        // Background: 100 stripe views at the mean cell size, cells centred on the page centre.
        reference::Optics background;
        background.canvasWidth = c.width;
        background.hres = c.resolution;
        background.windowWidth = c.width;
        // In the first case this is (1/12 + 1/10) / 2, about 0.0917, or some 9.2 pixels at a
        // resolution of 100.
        background.cellSize = (c.start + c.end) / 2;
        background.views = 100;
        background.subdivisions = 4;
        const double w = c.width;
        const auto stripes = referenceRow(background, [w](unsigned int v, unsigned int x) {
            // The stripes repeat every tenth of the page width, and each view shifts them by a
            // hundredth of that period. At a width of 400 the period is 40 pixels and the shift
            // 0.4, so the 100 views sweep one whole period.
            const double offset = v * (w / 10) / 100;
            const double u = (x - offset) / w;
            // u is negative where x lies left of the offset; subtracting the floor wraps it into 0
            // to 1 before it is scaled to ten periods.
            const double t = (u - std::floor(u)) * 10;
            const double g = std::abs(std::cos(std::numbers::pi * (t - std::floor(t))));
            return quanta(g, g, g);
        });

        int failures = 0;
        const auto compare = [&](const std::uint16_t* expected, unsigned int x0, unsigned int y,
                                 unsigned int count, const char* what) {
            // The expected row is read from its own start and x0 moves only the canvas position,
            // so a caller checking part of the background must advance the pointer itself.
            for (unsigned int x = 0; x < count; ++x) {
                const Quanta actual = pixels.at(x0 + x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    // A tolerance of 64 quanta is about a quarter of an 8-bit level of 257. The
                    // counter goes up for each channel beyond it, but only the first eight are
                    // printed.
                    if (std::abs(int(actual[ch]) - int(expected[3 * x + ch])) > 64 && ++failures <= 8)
                        ADD_FAILURE() << what << " pixel " << x0 + x << "," << y << " channel " << ch << ": "
                                      << actual[ch] << " instead of " << expected[3 * x + ch];
                }
            }
        };
        compare(stripes.data(), 0, 0, c.width, "background");
        compare(stripes.data(), 0, c.height - 1, c.width, "background");

        for (int k = 0; k < PitchTestLayout::StripCount; ++k) {
            const PitchTestLayout::Strip& strip = layout.strips()[k];
            // One view per palette colour, a cell centred on the strip's left edge.
            reference::Optics optics;
            optics.canvasWidth = s;
            optics.hres = c.resolution;
            optics.windowWidth = s;
            optics.cellSize = strip.size;
            // The offset is half the strip width in inches, to the left: 396 pixels at 100 give
            // -1.98.
            optics.cellOffset = -(s / c.resolution) / 2;
            optics.views = unsigned(c.palette.size());
            optics.subdivisions = 4;
            const auto row =
                referenceRow(optics, [&c](unsigned int v, unsigned int) { return c.palette[v]; });
            compare(row.data(), m, strip.top, s, "strip");
            // Beside the strip the background shows.
            compare(stripes.data(), 0, strip.top, m, "left of strip");
            compare(stripes.data() + 3 * (m + s), m + s, strip.top, c.width - m - s, "right of strip");
            // The row above a strip is background only if the previous strip has already ended
            // there, so strips that touch are skipped.
            if (k > 0 && strip.top - 1 >= layout.strips()[k - 1].top + e)
                compare(stripes.data(), 0, strip.top - 1, c.width, "gap");
        }
        EXPECT_EQ(failures, 0) << "type " << int(c.type) << ", page " << c.width << " x " << c.height;
    }
}

} // namespace
