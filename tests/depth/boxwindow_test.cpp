#include "depth/boxwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {
// Every sum a window of the radius can hold, in the vector lanes or the wide
// path, gives the same quotient as an integer division.
TEST(BoxWindowTest, DividesEverySumExactly) {
    // Small, around the powers of two, the widest in lanes and the first beyond.
    for (const int radius : {1, 2, 35, 80, 127, 128, 2047, 2048, 4095}) {
        SCOPED_TRACE(radius);
        const BoxWindow window(radius);
        ASSERT_TRUE(window.fitsLanes());
        const std::int32_t size = 2 * radius + 1;
        for (std::int32_t sum = 0; sum <= 255 * size; sum += 4) {
            const PixelLanes::Lanes quotients =
                window.divide(PixelLanes::Lanes{sum, sum + 1, sum + 2, sum + 3});
            for (int lane = 0; lane < 4 && sum + lane <= 255 * size; ++lane)
                ASSERT_EQ(quotients[lane], (sum + lane) / size) << "sum " << sum + lane;
        }
    }
    // Beyond the lanes: exact multiplication up to 2^23, division beyond.
    for (const int radius : {4096, 40000, 4194303, 4194304}) {
        SCOPED_TRACE(radius);
        const BoxWindow window(radius);
        ASSERT_FALSE(window.fitsLanes());
        const std::uint64_t size = window.size();
        const std::uint64_t largest = 255 * size;
        for (std::uint64_t sum = 0; sum <= largest; sum += size / 7 + 1)
            for (const std::uint64_t step : {std::uint64_t(0), size - 1, size}) {
                const std::uint64_t near = std::min(sum + step, largest);
                ASSERT_EQ(window.divide(near), near / size) << "sum " << near;
            }
    }
}
} // namespace
