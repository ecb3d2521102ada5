/*
 * Checks the geometry and labels that PitchTestLayout computes, and that both pitch test
 * generators draw by them. The first tests compare the layout with tables of known values. The
 * last one renders pages with each generator, finds the strip rows and the label boxes from the
 * pixels, and compares them with a layout built from the same page size and cell sizes. What
 * counts as strip or page differs between the generators, so each supplies its own pixel tests to
 * a shared loop.
 */
#include "interlacer/pitchtestlayout.h"

#include "interlacer/canvas.h"
#include "interlacer/mechanicalpitchtest.h"
#include "interlacer/opticalpitchtest.h"

#include "canvaspixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

TEST(PitchTestLayoutTest, StripsFollowThePageHeight) {
    struct Case {
        unsigned int width, height;
        unsigned int stripHeight, margin, stripWidth, fontSize;
        std::array<unsigned int, 10> tops;
    };
    // The tops are rounded separately from a fractional spacing. At a height of 1200 they run from
    // 24 to 1082, about 117.6 apart, so the steps are 117 or 118. Repeating a whole step of 117
    // would put the last strip 5 rows too high.
    const Case cases[] = {
        {3000, 1200, 94, 24, 2953, 31, {24, 141, 259, 376, 494, 612, 729, 847, 965, 1082}},
        {400, 120, 9, 2, 395, 3, {2, 14, 26, 38, 49, 61, 73, 85, 96, 108}},
        {400, 102, 8, 2, 396, 2, {2, 12, 22, 32, 42, 52, 62, 72, 82, 92}},
    };
    for (const Case& c : cases) {
        const PitchTestLayout layout(c.width, c.height, 1 / 60.0, 1 / 59.1);
        EXPECT_EQ(layout.stripHeight(), c.stripHeight) << c.height;
        EXPECT_EQ(layout.margin(), c.margin) << c.height;
        // The strip width may differ by a pixel from the page width less two rounded margins: 3000
        // - 2 * 24 is 2952, but 2953 is expected.
        EXPECT_EQ(layout.stripWidth(), c.stripWidth) << c.height;
        EXPECT_EQ(layout.fontSize(), c.fontSize) << c.height;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(layout.strips()[k].top, c.tops[k]) << c.height << " strip " << k;
        EXPECT_TRUE(layout.isDrawable());
    }
    const PitchTestLayout example(3000, 1200, 1 / 60.0, 1 / 59.1);
    // The space below the last strip equals the top margin: 1200 - 1082 - 94 = 24.
    EXPECT_EQ(1200 - example.strips()[9].top - example.stripHeight(), 24u);
}

TEST(PitchTestLayoutTest, LabelsGiveThePitchOfSizesSteppingEvenly) {
    struct Case {
        double start, end;
        std::map<int, QString> labels;
    };
    // The cell size steps evenly, not the pitch. From 60 to 59.1, even pitch steps would label
    // strip 1 "59.900"; even size steps give 59.8986, hence "59.899". The later cases cover a
    // pitch that rises from strip to strip and one that stays the same.
    const Case cases[] = {
        {1 / 60.0, 1 / 59.1, {{0, "60.000"}, {1, "59.899"}, {4, "59.597"}, {9, "59.100"}}},
        {1 / 28.1, 1 / 27.9, {{0, "28.100"}, {9, "27.900"}}},
        {1 / 40.0, 1 / 60.0, {{0, "40.000"}, {9, "60.000"}}},
        {1 / 50.0, 1 / 50.0, {{0, "50.000"}, {5, "50.000"}, {9, "50.000"}}},
    };
    for (const Case& c : cases) {
        const PitchTestLayout layout(3000, 1200, c.start, c.end);
        for (const auto& [k, label] : c.labels)
            EXPECT_EQ(layout.strips()[k].label, label) << "strip " << k;
        const double step = (c.end - c.start) / 9;
        for (int k = 0; k < 10; ++k) {
            // The tolerance leaves room for floating-point rounding and nothing more.
            EXPECT_NEAR(layout.strips()[k].size, c.start + k * step, 1e-15) << k;
            EXPECT_EQ(layout.strips()[k].label, QString::asprintf("%.3f", 1 / layout.strips()[k].size)) << k;
        }
    }
}

TEST(PitchTestLayoutTest, PagesWithoutRoomForAStripAreNotDrawable) {
    struct Case {
        unsigned int width, height;
        bool drawable;
    };
    // Width matters as well as height, because the margin grows with the height. In the table
    // above it is about 2% of it, so a page 2000 high would need some 40 pixels on either side,
    // which a width of 10 cannot give.
    for (const Case& c : {Case{400, 5, false}, Case{400, 7, true}, Case{10, 2000, false}, Case{0, 0, false},
                          Case{10, 10, true}})
        EXPECT_EQ(PitchTestLayout(c.width, c.height, 0.1, 0.1).isDrawable(), c.drawable)
            << c.width << " x " << c.height;
}

// Where a generated page shows strips: the mechanical test's strips hold
// black lines right of the guide, the optical test's strips hold colours over
// a grey background.
struct Generator {
    const char* name;
    std::function<bool(Canvas&)> generate;
    // One matching pixel is enough to count a row as part of a strip.
    std::function<bool(const std::array<std::uint16_t, 3>&)> isStripPixel;
    std::function<bool(const std::array<std::uint16_t, 3>&)> isPagePixel; // outside the strips
    // This many columns at the left of each strip are left out of the search, so the guide there
    // cannot make a row count as a strip.
    unsigned int guideColumns;
};

TEST(PitchTestLayoutTest, BothTestsDrawTheirStripsAndLabelsWhereTheLayoutPutsThem) {
    // 32768 is the middle of the 16-bit range, so a dark pixel has all three channels in the lower
    // half. White allows for a few quanta of rounding.
    const auto dark = [](const auto& p) { return p[0] < 32768 && p[1] < 32768 && p[2] < 32768; };
    const auto white = [](const auto& p) { return p[0] > 65530 && p[1] > 65530 && p[2] > 65530; };
    const auto coloured = [](const auto& p) { return p[0] != p[1] || p[1] != p[2]; };
    // Grey needs exactly equal channels, so any tint in the optical background counts as a pixel
    // outside the strips.
    const auto grey = [](const auto& p) { return p[0] == p[1] && p[1] == p[2]; };
    const Generator generators[] = {
        {"mechanical", [](Canvas& c) { return MechanicalPitchTest(1 / 60.0, 1 / 59.1).generate(c); }, dark,
         white, 5},
        {"optical",
         [](Canvas& c) {
             return OpticalPitchTest(100, 1 / 60.0, 1 / 59.1, ColorImageType::COLOR).generate(c);
         },
         coloured, grey, 0},
    };
    // Labels are measured on the large page alone. By the table above its font size is 31, while
    // the page 120 high gets 3.
    struct Page {
        unsigned int width, height;
        double resolution;
        bool labelled;
    };
    for (const Generator& g : generators) {
        for (const Page& page : {Page{3000, 1200, 300, true}, Page{400, 120, 300, false}}) {
            Canvas canvas(page.width, page.height, page.resolution, page.resolution);
            ASSERT_TRUE(g.generate(canvas)) << g.name;
            const CanvasPixels pixels(canvas);
            ASSERT_TRUE(pixels.isValid());
            const PitchTestLayout layout(page.width, page.height, 1 / 60.0, 1 / 59.1);
            const unsigned int m = layout.margin(), s = layout.stripWidth(), e = layout.stripHeight();
            // Comparing complete sets of rows finds strips that are too short, too tall or
            // shifted, as well as marks in the gaps between them.
            std::set<unsigned int> expectedRows, stripRows;
            for (const auto& strip : layout.strips()) {
                for (unsigned int y = strip.top; y < strip.top + e; ++y)
                    expectedRows.insert(y);
            }
            for (unsigned int y = 0; y < page.height; ++y) {
                bool strip = false;
                for (unsigned int x = 0; x < page.width; ++x) {
                    const auto p = pixels.at(x, y);
                    // Pixels within the strip columns that do not match are passed over, since
                    // gaps and light parts of the pattern are expected there. Outside those
                    // columns every pixel must be page background, on strip rows too.
                    if (x >= m + g.guideColumns && x < m + s && g.isStripPixel(p))
                        strip = true;
                    else if ((x < m || x >= m + s) && !g.isPagePixel(p))
                        ADD_FAILURE() << g.name << " " << page.height << ": pixel " << x << "," << y
                                      << " outside the strips";
                }
                if (strip)
                    stripRows.insert(y);
            }
            EXPECT_EQ(stripRows, expectedRows) << g.name << " " << page.height;

            if (!page.labelled)
                continue;
            // Each label is centred in its strip at the layout's font size: the
            // pattern is the same down a strip, so the text is what differs
            // from the strip's first row.
            for (const auto& strip : layout.strips()) {
                // The box starts inside out, so if no pixel differs, left stays greater than
                // right. The assertion below then stops the test before the unsigned widths and
                // heights are computed from it.
                unsigned int left = page.width, right = 0, top = page.height, bottom = 0;
                for (unsigned int y = strip.top; y < strip.top + e; ++y) {
                    for (unsigned int x = m; x < m + s; ++x) {
                        if (pixels.at(x, y) != pixels.at(x, strip.top)) {
                            left = std::min(left, x), right = std::max(right, x);
                            top = std::min(top, y), bottom = std::max(bottom, y);
                        }
                    }
                }
                ASSERT_LE(left, right) << g.name << ": no label in the strip at " << strip.top;
                const double font = layout.fontSize();
                // The centre may be off by half the font size, 15.5 pixels at size 31, because the
                // inked box of the digits need not be centred like the text's own box.
                EXPECT_NEAR((left + right) / 2.0, m + s / 2.0, font / 2) << g.name << " " << strip.top;
                EXPECT_NEAR((top + bottom) / 2.0, strip.top + e / 2.0, font / 2)
                    << g.name << " " << strip.top;
                // At font size 31 these limits allow an inked height of 16 to 31 pixels and a
                // width of 62 to 155.
                EXPECT_GE(bottom - top + 1, 0.5 * font) << g.name << " " << strip.top;
                EXPECT_LE(bottom - top + 1, 1.0 * font) << g.name << " " << strip.top;
                EXPECT_GE(right - left + 1, 2.0 * font) << g.name << " " << strip.top;
                EXPECT_LE(right - left + 1, 5.0 * font) << g.name << " " << strip.top;
            }
        }
    }
}

} // namespace
