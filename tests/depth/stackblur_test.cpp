/*
 * Compares the optimised blur, bit for bit, with a slow reference that sums the full window for
 * each pixel. Seeded noise supplies the pictures, and the table of cases varies size, radius,
 * passes and input format. Two smaller tests cover a result that can be worked out by hand and the
 * arguments for which no blur takes place.
 */
#include "depth/stackblur.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>

namespace {
// The window average written the plain way: every pixel sums its whole window.
QImage referenceBlur(const QImage& image, int radius, int passes) {
    QImage current = image.convertToFormat(QImage::Format_ARGB32);
    const int width = current.width();
    const int height = current.height();
    const int window = 2 * radius + 1;
    // Averages along one axis. Coordinates outside the picture are clamped, so the edge pixel
    // counts several times: with radius 3, x = 0 reads column 0 four times, then columns 1 to 3.
    auto blurAlong = [&](const QImage& in, bool horizontal) {
        QImage out(in.size(), QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sums[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const int sx = horizontal ? std::clamp(x + k, 0, width - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, height - 1);
                    const QRgb p = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
                    sums[0] += qAlpha(p);
                    sums[1] += qRed(p);
                    sums[2] += qGreen(p);
                    sums[3] += qBlue(p);
                }
                // Integer division drops the fraction, and the blur under test must round the same
                // way. Alpha is averaged like the colours; it is sums[0] but the last argument of
                // qRgba.
                reinterpret_cast<QRgb*>(out.scanLine(y))[x] =
                    qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            }
        return out;
    };
    // Each pass goes along the rows first, then down the columns of that already truncated result.
    // The order matters for an exact match, because the fractions are lost in between.
    for (int pass = 0; pass < passes; ++pass)
        current = blurAlong(blurAlong(current, true), false);
    return current;
}

QImage noise(int width, int height, QImage::Format format) {
    // The fixed seed gives the same picture on each run, so a mismatch can be reproduced.
    QRandomGenerator random(7);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = random.generate();
    return image.convertToFormat(format);
}

TEST(StackBlurTest, SpreadsOnePixelOverItsWindow) {
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 1, 0xffffffff);
    const QImage blurred = StackBlur::blur(image, 1, 1);
    ASSERT_EQ(blurred.format(), QImage::Format_ARGB32);
    // With radius 1 the window is 3 wide. The row step turns 255 into 255 / 3 = 85 across the
    // middle row, and the column step turns that into 85 / 3 = 28 everywhere, since each pixel's
    // window reaches the centre.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(blurred.pixel(x, y), qRgba(28, 28, 28, 28)) << x << "," << y;
}

TEST(StackBlurTest, MatchesThePlainWindowAverage) {
    struct Case {
        int width, height, radius, passes;
        QImage::Format format;
    };
    // Radii up to and beyond the image's sides, where the edges repeat.
    const Case cases[] = {
        {17, 11, 1, 1, QImage::Format_ARGB32},
        {17, 11, 3, 2, QImage::Format_RGB32},
        {17, 11, 10, 1, QImage::Format_ARGB32},
        {9, 23, 40, 1, QImage::Format_RGB888},
        {1, 5, 2, 3, QImage::Format_ARGB32},
        {30, 1, 7, 1, QImage::Format_ARGB32},
        // Windows too wide for the vector lanes.
        {9, 23, 5000, 1, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " r" << c.radius << " p" << c.passes);
        const QImage image = noise(c.width, c.height, c.format);
        const QImage blurred = StackBlur::blur(image, c.radius, c.passes);
        const QImage expected = referenceBlur(image, c.radius, c.passes);
        // The result is ARGB32 whatever the input format, unlike the plain copies in the next
        // test.
        ASSERT_EQ(blurred.format(), QImage::Format_ARGB32);
        ASSERT_EQ(blurred.size(), image.size());
        EXPECT_EQ(blurred, expected);
    }
}

TEST(StackBlurTest, CopiesWithoutRadiusOrPassesAndKeepsNullImages) {
    const QImage image = noise(6, 4, QImage::Format_RGB888);
    // A zero radius, a negative radius and zero passes each mean no blur: the picture comes back
    // with its own format, not converted to ARGB32.
    for (const auto& [radius, passes] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{2, 0}}) {
        const QImage copy = StackBlur::blur(image, radius, passes);
        EXPECT_EQ(copy.format(), QImage::Format_RGB888);
        EXPECT_EQ(copy, image);
    }
    EXPECT_TRUE(StackBlur::blur(QImage(), 2, 1).isNull());
}
} // namespace
