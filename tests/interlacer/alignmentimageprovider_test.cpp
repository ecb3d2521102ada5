#include "interlacer/alignmentimageprovider.h"

#include "interlacer/aligmentimage.h"

#include <gtest/gtest.h>

namespace {

double grey(const Image& image, unsigned int x, unsigned int y = 0) { return image.getColor(x, y).r; }

TEST(AlignmentImageProviderTest, StripesAreBrightAtPeriodBoundariesWithACosineFallOff) {
    struct Case {
        unsigned int width;
        double offset;
        unsigned int x;
        double grey;
    };
    const Case cases[] = {
        {100, 0, 0, 1.0},          {100, 0, 10, 1.0},
        {100, 0, 90, 1.0},         {100, 0, 5, 0.0},
        {100, 0, 95, 0.0},         {100, 0, 15, 0.0},
        {40, 0, 1, 0.70710678},    {40, 0, 3, 0.70710678},
        {100, 5, 5, 1.0},          {100, 5, 0, 0.0},
        {100, 2.5, 0, 0.70710678}, {100, 30, 1, 0.95105652}, // wrapped: x - offset < 0
    };
    for (const Case& c : cases) {
        const AligmentImage image(c.width, 3, c.offset);
        EXPECT_NEAR(grey(image, c.x), c.grey, 1e-6)
            << "width " << c.width << " offset " << c.offset << " x " << c.x;
        EXPECT_EQ(image.getColor(c.x, 2), image.getColor(c.x, 0));
        const Color color = image.getColor(c.x, 1);
        EXPECT_EQ(color.r, color.g);
        EXPECT_EQ(color.g, color.b);
    }
}

TEST(AlignmentImageProviderTest, ViewsShiftTheStripesByOnePeriodOverTheSequence) {
    const AlignmentImageProvider provider(100, 100, 2);
    ASSERT_EQ(provider.getNumberOfImages(), 100);
    struct Case {
        std::uint16_t view;
        double offset;
    };
    for (const Case& c : {Case{0, 0.0}, Case{1, 0.1}, Case{50, 5.0}, Case{99, 9.9}}) {
        const std::unique_ptr<Image> image = provider.getImage(c.view);
        ASSERT_EQ(image->getWidth(), 100u);
        ASSERT_EQ(image->getHeight(), 2u);
        EXPECT_NEAR(static_cast<const AligmentImage&>(*image).offset(), c.offset, 1e-12) << c.view;
    }
    // View 50 is half a period on: its bright lines fall where view 0 is black.
    const auto first = provider.getImage(0), middle = provider.getImage(50);
    for (unsigned int x : {5u, 15u, 55u, 95u}) {
        EXPECT_NEAR(grey(*first, x), 0.0, 1e-9) << x;
        EXPECT_NEAR(grey(*middle, x), 1.0, 1e-9) << x;
    }
}

TEST(AlignmentImageProviderTest, ReadPixelsRepeatsTheProfileOnEveryRow) {
    const AligmentImage image(40, 3, 1.5);
    std::vector<std::uint16_t> rgb(40 * 3 * 3);
    ASSERT_TRUE(image.readPixels(0, 3, rgb.data()));
    for (unsigned int y = 0; y < 3; ++y) {
        for (unsigned int x = 0; x < 40; ++x)
            ASSERT_EQ(rgb[(y * 40 + x) * 3 + 1], Color::toQuantum(grey(image, x))) << x << "," << y;
    }
}

} // namespace
