/*
 * Feeds small hand-written pictures to a RowScaler row by row and compares the QImage it returns
 * with pixels worked out by hand. Both tests take the same path: a table entry gives the source
 * and target sizes, the rows go in from top to bottom, and the result is gathered in row order
 * into one vector. The first test covers 32-bit words in two channel orders, the second 16-bit RGB
 * samples.
 */
#include "viewdecoder/rowscaler.h"

#include <gtest/gtest.h>

#include <vector>

// Each target pixel is the rounded mean of its box of source pixels; boxes
// split the source as evenly as whole pixels allow.
TEST(RowScalerTest, AveragesTheBoxOfEveryTargetPixel) {
    struct Case {
        const char* what;
        QSize source;
        QSize target;
        std::vector<QRgb> rows;
        std::vector<QRgb> expected;
        RowScaler::Order order = RowScaler::Order::Argb;
    };
    // Five columns into two make boxes of columns 0 to 1 and 2 to 4, so the greys 3, 6 and 9
    // average to 6. Alpha is averaged like a colour and does not weight the others: the last two
    // rows of "rows only" give alpha 127.5 and blue 127.5, both rounded up to 0x80.
    const Case cases[] = {
        {"halves",
         {4, 2},
         {2, 1},
         {0xFF000000, 0xFF646464, 0xFF0A141E, 0xFF1E2832, 0xFF000000, 0xFF646464, 0xFF0A141E, 0xFF1E2832},
         {0xFF323232, 0xFF141E28}},
        {"uneven columns",
         {5, 1},
         {2, 1},
         {0xFF000000, 0xFF020202, 0xFF030303, 0xFF060606, 0xFF090909},
         {0xFF010101, 0xFF060606}},
        {"rows only", {1, 3}, {1, 2}, {0x80FF0000, 0x00000000, 0xFF0000FF}, {0x80FF0000, 0x80000080}},
        {"same size", {2, 1}, {2, 1}, {0x12345678, 0x9ABCDEF0}, {0x12345678, 0x9ABCDEF0}},
        {"never enlarged", {2, 1}, {5, 4}, {0xFF010203, 0xFF040506}, {0xFF010203, 0xFF040506}},
        // The image library's words hold red in the low byte.
        {"red and blue swapped",
         {2, 1},
         {1, 1},
         {0xFF0000FF, 0xFF000001},
         {0xFF800000},
         RowScaler::Order::Abgr},
        {"swapped, same size",
         {2, 1},
         {2, 1},
         {0x11223344, 0xFF000080},
         {0x11443322, 0xFF800000},
         RowScaler::Order::Abgr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowScaler scaler(c.source, c.target, QImage::Format_ARGB32, c.order);
        // The loop runs one step past the source height and hands in the last row again; the
        // expected pixels do not count it, so a surplus row must leave the result unchanged.
        for (int y = 0; y < c.source.height() + 1; ++y)
            scaler.addRow(c.rows.data() + std::size_t(std::min(y, c.source.height() - 1) * c.source.width()));
        const QImage result = scaler.result();
        // A target larger than the source is cut to it on each axis: 5 x 4 asked of a 2 x 1 source
        // gives 2 x 1.
        ASSERT_EQ(result.size(), c.target.boundedTo(c.source));
        std::vector<QRgb> pixels;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                pixels.push_back(result.pixel(x, y));
        EXPECT_EQ(pixels, c.expected);
    }
}

// 16-bit rows are averaged as they are and brought to 8 bits once, rounded.
TEST(RowScalerTest, SixteenBitRowsAreAveragedBeforeTheyBecomeBytes) {
    // In the second case green is (514 + 1028) / 2 = 771, and 771 / 257 = 3.
    const struct {
        const char* what;
        QSize source;
        QSize target;
        std::vector<std::uint16_t> rgb;
        std::vector<QRgb> expected;
    } cases[] = {
        {"black and white halve to 128", {2, 1}, {1, 1}, {0, 0, 0, 65535, 65535, 65535}, {0xFF808080}},
        {"each channel its own", {2, 1}, {1, 1}, {257, 514, 65535, 257, 1028, 0}, {0xFF010380}},
        // 127.5 x 257 and 128.5 x 257 would round apart one by one; together they give 128.
        {"no rounding per pixel", {2, 1}, {1, 1}, {32767, 0, 0, 33025, 0, 0}, {0xFF800000}},
        {"boxes of rows",
         {1, 4},
         {1, 2},
         {0, 0, 0, 514, 514, 514, 65535, 0, 0, 65535, 0, 0},
         {0xFF010101, 0xFFFF0000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowScaler scaler(c.source, c.target, QImage::Format_RGB32);
        for (int y = 0; y < c.source.height(); ++y)
            scaler.addRgb16Row(c.rgb.data() + std::size_t(y) * std::size_t(c.source.width()) * 3);
        const QImage result = scaler.result();
        ASSERT_EQ(result.size(), c.target);
        std::vector<QRgb> pixels;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                pixels.push_back(result.pixel(x, y));
        EXPECT_EQ(pixels, c.expected);
    }
}
