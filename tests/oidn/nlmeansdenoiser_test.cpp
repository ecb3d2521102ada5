/*
 * Checks the noise estimate and the denoiser directly on packed float pixels, without going
 * through the device and filter handles. Images with known damage are estimated or denoised in
 * place, then compared with their clean source or an earlier copy. The callback handed to the
 * denoiser receives the progress, and returning true lets the run go on.
 */
#include "oidn/nlmeansdenoiser.h"

#include "oidn/floatimage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

TEST(NlMeansDenoiserTest, NoiseEstimateFollowsTheNoiseNotTheStripes) {
    const FloatImage stripes = FloatImage::stripes(96, 64);
    struct Case {
        std::string name;
        FloatImage image;
        double sigma;
    };
    // Stripes and gradient expect zero, so neither edges nor smooth slopes may count as noise.
    // Noise on half the image still expects the full 8, not an average with the clean half.
    const std::vector<Case> cases{
        {"clean stripes", stripes, 0.0},
        {"clean gradient", FloatImage::gradient(96, 64), 0.0},
        {"sigma 3", stripes.withNoise(3.0, 1), 3.0},
        {"sigma 8", stripes.withNoise(8.0, 2), 8.0},
        {"sigma 15", stripes.withNoise(15.0, 3), 15.0},
        {"sigma 8 on half", stripes.withNoiseOnRightHalf(8.0, 4), 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double estimate = NlMeansDenoiser::estimateNoise(c.image.pixels, c.image.width, c.image.height);
        // The tolerance is a fifth of sigma, so sigma 8 accepts 6.4 to 9.6; the tiny constant
        // leaves the clean cases only room for rounding.
        EXPECT_NEAR(estimate, c.sigma, 0.2 * c.sigma + 1e-9);
    }
}

TEST(NlMeansDenoiserTest, FewSpecksDoNotCountAsNoise) {
    FloatImage image = FloatImage::stripes(96, 64);
    // Red of the pixel at column 10, row 10 rises from 200 to 255; the next line drops green at
    // column 70, row 40 from 180 to 0.
    image.pixels[3 * (10 * 96 + 10)] = 1.0f;
    image.pixels[3 * (40 * 96 + 70) + 1] = 0.0f;
    EXPECT_EQ(NlMeansDenoiser::estimateNoise(image.pixels, image.width, image.height), 0.0);
    const FloatImage before = image;
    EXPECT_TRUE(
        NlMeansDenoiser::denoise(image.pixels, image.width, image.height, [](double) { return true; }));
    EXPECT_EQ(image.pixels, before.pixels);
}

// Sparse bright specks make the noise estimate huge; an unbounded strength
// turns the filter into a blur that washes the stripes out.
TEST(NlMeansDenoiserTest, SpeckledStripesComeCloserWithoutFading) {
    const FloatImage clean = FloatImage::stripes(120, 80);
    for (const double share : {0.05, 0.2}) {
        SCOPED_TRACE(share);
        const FloatImage speckled = clean.withSpeckles(share, 6);
        FloatImage image = speckled;
        ASSERT_TRUE(
            NlMeansDenoiser::denoise(image.pixels, image.width, image.height, [](double) { return true; }));
        // The error must fall by more than a fifth. Speckles already pull the column means towards
        // white, so the stripe check is relative to the speckled input.
        EXPECT_LT(image.rmseLevels(clean), 0.8 * speckled.rmseLevels(clean));
        EXPECT_LT(image.stripeProfileError(clean), speckled.stripeProfileError(clean) + 0.5);
    }
}

// Images smaller than a patch or a 2 × 2 block still go through.
TEST(NlMeansDenoiserTest, TinyImages) {
    for (const auto& [width, height] :
         std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {2, 1}, {3, 3}, {7, 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        FloatImage image = FloatImage::stripes(width, height).withNoise(20.0, 5);
        std::vector<double> reported;
        EXPECT_TRUE(NlMeansDenoiser::denoise(image.pixels, width, height, [&](double done) {
            reported.push_back(done);
            return true;
        }));
        // Stops the test here if there are too few calls, as front and back need a non-empty
        // vector.
        ASSERT_GE(reported.size(), 2u);
        EXPECT_EQ(reported.front(), 0.0);
        EXPECT_EQ(reported.back(), 1.0);
        for (float v : image.pixels)
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    }
}
