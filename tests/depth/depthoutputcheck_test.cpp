/*
 * Feeds a table of element types and shapes to the output check, with a side of 518, and compares
 * the verdict or the start of the error text. No tensor data is involved: type and shape alone
 * decide.
 */
#include "depth/depthoutputcheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using ::testing::StartsWith;

// Only a map of side x side floats in its last two dimensions may be read.
TEST(DepthOutputCheckTest, AcceptsOnlyAWholeMapOfFloats) {
    // Two factors of this size overflow a signed 64-bit product, so the check has to notice the
    // overflow before it can compare counts.
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        int type;
        std::vector<std::int64_t> shape;
        const char* error; // null when accepted
    };
    // The expected count is 518 x 518 = 268324. Several rows reach it and must still fail: 259 x
    // 1036 and the single row of 268324 have the wrong last two dimensions, and -1 x -518 x 518
    // multiplies out to 268324 only because two signs cancel. A scalar has no dimensions, so its
    // count is the empty product, 1.
    const Case cases[] = {
        {"batch of one", 1, {1, 518, 518}, nullptr},
        {"bare map", 1, {518, 518}, nullptr},
        {"extra unit axes", 1, {1, 1, 518, 518}, nullptr},
        {"half floats", 10, {1, 518, 518}, "Model output must hold 32-bit floats, got element type 10"},
        {"doubles", 11, {1, 518, 518}, "Model output must hold 32-bit floats, got element type 11"},
        {"smaller map", 1, {1, 259, 259}, "Model output must hold 518 x 518 values, got 67081"},
        {"two maps", 1, {2, 518, 518}, "Model output must hold 518 x 518 values, got 536648"},
        {"empty", 1, {1, 0, 518}, "Model output must hold 518 x 518 values, got 0"},
        {"same count, other rows",
         1,
         {1, 259, 1036},
         "Model output must end in 518 x 518 rows and columns, got 1,259,1036"},
        {"one long row", 1, {268324}, "Model output must end in 518 x 518 rows and columns, got 268324"},
        {"negative dimensions", 1, {-1, -518, 518}, "Model output has a negative dimension: -1,-518,518"},
        {"product past 64 bits", 1, {big, big, 518}, "Model output is too large: "},
        {"scalar", 1, {}, "Model output must hold 518 x 518 values, got 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::expected<void, QString> result = DepthOutputCheck::check(c.type, c.shape, 518);
        if (!c.error) {
            EXPECT_TRUE(result.has_value()) << result.error().toStdString();
            continue;
        }
        ASSERT_FALSE(result.has_value());
        // Only the beginning is compared, so the overflow row can leave out the shape that follows
        // its message.
        EXPECT_THAT(result.error().toStdString(), StartsWith(c.error));
    }
}
