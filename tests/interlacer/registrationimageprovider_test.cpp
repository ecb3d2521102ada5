#include "interlacer/registrationimageprovider.h"

#include "interlacer/registrationimage.h"
#include "interlacer/registrationinterlacerbuilder.h"

#include "referenceoptics.h"

#include <gtest/gtest.h>

namespace {

RegistrationImageProvider provider(unsigned int width, double hres, double cellSize, double margin) {
    return RegistrationImageProvider(
        RegistrationImageProvider::Data{101, width, 1, hres, hres, cellSize, margin});
}

TEST(RegistrationImageProviderTest, BarsFollowTheSheetGeometry) {
    // 3 inches of 0.2-inch lenses: 15 lenses, cleared to the even 14, quarters at 4 lenses.
    const auto bars = provider(300, 100, 0.2, 0.5).bars();
    ASSERT_EQ(bars.size(), 305u);
    EXPECT_NEAR(bars[101].position, -0.8, 1e-12);
    EXPECT_NEAR(bars[102].position, 0.8, 1e-12);
    EXPECT_NEAR(bars[102].width, 0.02, 1e-12);
    // Edge marks at round((1.5 - 0.5) / 0.2) lenses from the centre.
    EXPECT_NEAR(bars[303].position, 1.0, 1e-12);
    EXPECT_NEAR(bars[304].position, -1.0, 1e-12);
    EXPECT_NEAR(bars[99].speed, 3 * 99 * 0.2 * 0.2 * 100 / 100, 1e-12);
}

TEST(RegistrationImageProviderTest, ViewsAreWhiteWithBlackAndRedBars) {
    const auto marks = provider(300, 100, 0.2, 0.5);
    ASSERT_EQ(marks.getNumberOfImages(), 101);
    const auto middle = marks.getImage(50);
    EXPECT_EQ(middle->getWidth(), 300u);
    EXPECT_EQ(middle->getHeight(), 1u);
    // Far from every bar: white. Inside the black centre bar (0.2 inch around the centre): black.
    EXPECT_EQ(middle->getColor(60, 0), (Color{1, 1, 1}));
    for (unsigned int x : {141u, 150u, 158u}) {
        const Color black = middle->getColor(x, 7);
        EXPECT_NEAR(black.r + black.g + black.b, 0.0, 1e-12) << x;
    }
    // The first view's moving bars lie left of the centre.
    const Color moving = marks.getImage(0)->getColor(140, 0);
    EXPECT_GT(moving.r, moving.g);
}

TEST(RegistrationImageProviderTest, FastRowsEqualThePixelByPixelColours) {
    const auto marks = provider(517, 120, 1 / 23.7, 0.33);
    for (std::uint16_t view : {0, 13, 50, 100}) {
        const auto image = marks.getImage(view);
        std::vector<std::uint16_t> fast(517 * 3 * 2);
        ASSERT_TRUE(image->readPixels(0, 1, fast.data()));
        const auto bars = reference::registrationBars(517, 120, 1 / 23.7, 0.33);
        for (unsigned int x = 0; x < 517; ++x) {
            const Color slow = image->getColor(x, 0);
            const auto expected = reference::registrationColor(bars, 517, 120, view, x);
            EXPECT_NEAR(slow.r, expected[0], 1e-12);
            EXPECT_NEAR(slow.g, expected[1], 1e-12);
            EXPECT_EQ(fast[3 * x], Color::toQuantum(slow.r)) << "view " << view << " x " << x;
            EXPECT_EQ(fast[3 * x + 1], Color::toQuantum(slow.g));
            EXPECT_EQ(fast[3 * x + 2], Color::toQuantum(slow.b));
        }
    }
}

TEST(RegistrationInterlacerBuilderTest, InterlacesTheMarkRow) {
    Canvas row(400, 1, 100, 100);
    RegistrationInterlacerBuilder::ObjectBuilder builder;
    builder.canvas = &row;
    builder.viewCount = 101;
    builder.cellSize = 1 / 20.0;
    builder.margin = 0.3;
    ASSERT_TRUE(builder.build()->interlace());
    const auto expected = reference::registrationRow(400, 100, 1 / 20.0, 0.3);
    std::vector<std::uint16_t> actual(400 * 3);
    ASSERT_TRUE(row.readPixels(0, 1, actual.data()));
    for (unsigned int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 3) << "pixel " << i / 3 << " channel " << i % 3;
}

} // namespace
