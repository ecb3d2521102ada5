/*
 * Checks the lookup table from linear light to sRGB bytes, and the clamping of half floats to its
 * range.
 */
#include "render/srgbutils.h"

#include "cycles/util/half.h"

#include <gtest/gtest.h>

TEST(SrgbUtils, TableHoldsTheTruncatedSrgbCurve) {
    // Index i stands for i / 4095 and fractions are cut off: index 1 comes to about 0.80 and gives
    // 0, index 2047 to about 187.5 and gives 187.
    const std::pair<int, int> entries[] = {{0, 0},    {1, 0},      {2, 1},      {3, 2},
                                           {100, 43}, {1000, 135}, {2047, 187}, {4095, 254}};
    for (const auto& [index, byte] : entries)
        EXPECT_EQ(SrgbUtils::srgb_lut[static_cast<std::size_t>(index)], byte) << index;
}

TEST(SrgbUtils, HalfChannelsAreClampedBeforeTheLookup) {
    struct Case {
        const char* name;
        unsigned short bits;
        int byte;
    };
    // One half times 4095 is 2047.5, cut to index 2047. Not a number takes the top entry, like
    // infinity.
    const Case cases[] = {
        {"one", ccl::float_to_half(1.0f), 254},
        {"above one", ccl::float_to_half(3.5f), 254},
        {"infinity", 0x7c00, 254},
        {"not a number", 0x7e00, 254},
        {"half: index 2047", ccl::float_to_half(0.5f), 187},
        {"zero", 0x0000, 0},
        {"smallest subnormal", 0x0001, 0},
        {"negative zero", 0x8000, 0},
        {"negative", ccl::float_to_half(-0.5f), 0},
        {"negative infinity", 0xfc00, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SrgbUtils::toByte(ccl::half(c.bits)), c.byte) << c.name;
}
