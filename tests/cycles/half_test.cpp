/*
 * Checks the conversion between float and 16-bit half, then the film that averages samples and
 * writes them out as half pixels. The film cases rely on the conversion to read the pixels back.
 */
#include "cycles/film.h"
#include "cycles/util/half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Half, RoundsToNearestEvenAndKeepsTheRange) {
    struct Case {
        float value;
        unsigned short bits;
    };
    // Halves just above 1 are 1/1024 apart, so 1 + 1/2048 lies midway between 0x3c00 and 0x3c01
    // and takes the even one.
    const Case cases[] = {
        {0.0f, 0x0000},
        {1.0f, 0x3c00},
        {0.5f, 0x3800},
        {-2.0f, 0xc000},
        {65504.0f, 0x7bff},
        {65536.0f, 0x7c00},                       // beyond the range: infinity
        {1.0f + 1.0f / 2048.0f, 0x3c00},          // tie rounds to even
        {1.0f + 3.0f / 4096.0f, 0x3c01},          // above the tie rounds up
        {1.0f + 3.0f / 2048.0f, 0x3c02},          // tie rounds to even (up)
        {std::ldexp(1.0f, -24), 0x0001},          // smallest subnormal
        {std::ldexp(1.0f, -14), 0x0400},          // smallest normal
        {std::ldexp(1.0f, -26), 0x0000},          // below half a subnormal step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<unsigned short>(ccl::float_to_half(c.value)), c.bits);
        // Infinity can't be compared by difference, and a value rounded to zero has lost all of
        // itself, far more than the relative tolerance.
        if (c.bits != 0x7c00 && c.bits != 0) {
            EXPECT_NEAR(ccl::half_to_float(ccl::half(c.bits)), c.value, std::abs(c.value) * 1e-3f);
        }
    }
}

TEST(Film, AveragesSamplesAndDropsNonFiniteAndNegativeValues) {
    ccl::Film film;
    film.reset(2, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    film.add(0, 0, {1.0f, nan, -3.0f});
    film.add(0, 0, {0.5f, 1.0f, inf});
    film.add(1, 0, {1e9f, 0.25f, 0.0f});
    ccl::half4 pixels[2];
    film.write(pixels, 2);
    // A dropped component adds zero but its sample still counts: x is (1 + 0.5) / 2, y is (0 + 1)
    // / 2. Pixel 1 got one sample, yet is also divided by 2.
    EXPECT_FLOAT_EQ(ccl::half_to_float(pixels[0].x), 0.75f);
    EXPECT_FLOAT_EQ(ccl::half_to_float(pixels[0].y), 0.5f);
    EXPECT_FLOAT_EQ(ccl::half_to_float(pixels[0].z), 0.0f);
    EXPECT_FLOAT_EQ(ccl::half_to_float(pixels[0].w), 1.0f);
    EXPECT_FLOAT_EQ(ccl::half_to_float(pixels[1].x), 65504.0f); // clamped, not infinite
    EXPECT_FLOAT_EQ(ccl::half_to_float(pixels[1].y), 0.125f);
}
