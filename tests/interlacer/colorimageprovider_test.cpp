/*
 * Checks the solid images a provider makes from a view count, a size and a palette, then a
 * single-colour image on its own. The first test sends a table of palettes through getImage() and
 * compares one pixel of each view; the second tries several positions and the bulk read of rows.
 */
#include "interlacer/colorimageprovider.h"

#include "interlacer/colorimage.h"
#include "interlacer/colorutils.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorImageProviderTest, ViewKTakesTheGradientAtKOverTheViewCount) {
    const Color w{1, 1, 1}, k{0, 0, 0};
    struct Case {
        std::uint16_t views;
        std::vector<Color> palette;
        std::vector<Color> expected;
    };
    // With four views of KW, view 1 lies at 1/4 of the loop, halfway from black to white, and view
    // 3 at 3/4, halfway from white back to black.
    const Case cases[] = {
        {3, ColorUtils::WKW, {w, k, w}},
        {3, ColorUtils::WRW, ColorUtils::WRW},
        {6, ColorUtils::RYGCBM, ColorUtils::RYGCBM},
        {2, ColorUtils::KW, {k, w}},
        // More views than colours: the views step through the blends.
        {4, ColorUtils::KW, {k, {0.5, 0.5, 0.5}, w, {0.5, 0.5, 0.5}}},
    };
    for (const Case& c : cases) {
        const ColorImageProvider provider(c.views, 7, 2, c.palette);
        ASSERT_EQ(provider.getNumberOfImages(), c.views);
        for (std::uint16_t v = 0; v < c.views; ++v) {
            const std::unique_ptr<Image> image = provider.getImage(v);
            EXPECT_EQ(image->getWidth(), 7u);
            EXPECT_EQ(image->getHeight(), 2u);
            EXPECT_EQ(image->getColor(3, 1), c.expected[v]) << c.views << " views, view " << v;
        }
    }
}

TEST(ColorImageProviderTest, AColorImageIsTheSameEverywhereAndIgnoresWrites) {
    ColorImage image(4, 3, Color{0.25, 0.5, 1.0});
    image.setColor(1, 1, Color{});
    // The last position is outside the 4 x 3 image and still has its colour.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {1u, 1u}, {3u, 2u}, {100u, 50u}})
        EXPECT_EQ(image.getColor(x, y), (Color{0.25, 0.5, 1.0})) << x << "," << y;
    std::vector<std::uint16_t> rgb(4 * 2 * 3);
    ASSERT_TRUE(image.readPixels(1, 2, rgb.data()));
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        EXPECT_EQ((std::array{rgb[i], rgb[i + 1], rgb[i + 2]}),
                  (std::array<std::uint16_t, 3>{16384, 32768, 65535})); // the nearest quanta
    // Rows 2 and 3 are asked for, but the last row is 2.
    EXPECT_FALSE(image.readPixels(2, 2, rgb.data()));
}

} // namespace
