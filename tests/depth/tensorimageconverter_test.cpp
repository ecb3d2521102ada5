/*
 * Tests both directions of the conversion between pictures and float tensors. Model output goes
 * through range normalisation to an 8-bit grey picture, optionally scaled; input pictures become
 * three planes of floats from 0 to 1. The tests also fix what happens to infinities, NaN, null
 * pointers and sizes that are not positive, mostly by checking that prefilled values stay
 * unchanged or that a null image comes back.
 */
#include "depth/tensorimageconverter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct NormalizeCase {
    const char* name;
    std::vector<float> values;
    std::vector<float> expected;
    float expectedMin;
    float expectedMax;
};

TEST(TensorImageConverterTest, NormalizesToTheFiniteRange) {
    // Finite values map to (v - min) / (max - min), so 2 in the ramp gives (2 - 1) / (5 - 1) =
    // 0.25. Infinities and NaN take no part in the range and become 0. Without a usable range,
    // constant or nothing finite, each value becomes 0.5. In the last row the limits keep their
    // start values, FLT_MAX and -FLT_MAX.
    const NormalizeCase cases[] = {
        {"constant", {5, 5, 5, 5}, {0.5f, 0.5f, 0.5f, 0.5f}, 5, 5},
        {"ramp", {1, 2, 3, 4, 5}, {0, 0.25f, 0.5f, 0.75f, 1}, 1, 5},
        {"infinities", {1, INF, 3, -INF, 5}, {0, 0, 0.5f, 0, 1}, 1, 5},
        {"nan", {2, NaN, 4}, {0, 0, 1}, 2, 4},
        {"nothing finite", {INF, NaN, -INF}, {0.5f, 0.5f, 0.5f}, FLT_MAX, -FLT_MAX},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> values = c.values;
        float minimum = 0;
        float maximum = 0;
        TensorImageConverter::normalizeFloatArray(values.data(), values.size(), &minimum, &maximum);
        EXPECT_EQ(minimum, c.expectedMin);
        EXPECT_EQ(maximum, c.expectedMax);
        ASSERT_EQ(values.size(), c.expected.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ(values[i], c.expected[i]) << "at " << i;
    }

    // Null data or a count of 0 must leave the outputs alone, and the pointer for the maximum may
    // be null.
    float untouched = 7;
    TensorImageConverter::normalizeFloatArray(nullptr, 3, &untouched, nullptr);
    std::vector<float> empty;
    TensorImageConverter::normalizeFloatArray(empty.data(), 0, &untouched, nullptr);
    EXPECT_EQ(untouched, 7);
}

TEST(TensorImageConverterTest, WritesGreyLevelsWithoutNormalising) {
    const std::vector<float> values{0.5f, 1.7f, -3.0f, NaN, 0.999f, 0.0f, 1.0f, INF};
    // The level is the value times 255 with the fraction dropped: 0.5 gives 127.5, so 127, and
    // 0.999 gives 254.7, so 254. Values outside 0 to 1 are clamped, and NaN ends up at 255 here,
    // whereas normalising turns it into 0.
    const std::vector<int> expected{127, 255, 0, 255, 254, 0, 255, 255};
    const QImage grey =
        TensorImageConverter::float32TensorToQImage(values.data(), int(values.size()), 1, 0, 0, false);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(grey.size(), QSize(int(values.size()), 1));
    for (int x = 0; x < grey.width(); ++x)
        EXPECT_EQ(grey.constScanLine(0)[x], expected[std::size_t(x)]) << "value " << values[std::size_t(x)];
}

TEST(TensorImageConverterTest, NormalisesACopyAndScalesToTheTarget) {
    // Each row is the same ramp, from 10 in column 0 to 517 * 3 + 10 = 1561 in the last, so
    // normalising must give black at the left edge and white at the right.
    std::vector<float> values(518 * 518);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 518) * 3.0f + 10.0f;
    const std::vector<float> original = values;

    struct Target {
        QSize requested;
        QSize expected;
    };
    // A target side that is not positive cancels scaling altogether: -1 x 300 keeps 518 x 518 and
    // does not use the 300.
    for (const Target& target :
         {Target{{1920, 1080}, {1920, 1080}}, Target{{0, 0}, {518, 518}}, Target{{-1, 300}, {518, 518}}}) {
        const QImage grey = TensorImageConverter::float32TensorToQImage(
            values.data(), 518, 518, target.requested.width(), target.requested.height(), true);
        EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey.size(), target.expected);
        EXPECT_EQ(grey.pixelColor(0, 0).red(), 0);
        EXPECT_EQ(grey.pixelColor(grey.width() - 1, 0).red(), 255);
    }
    // Normalising works in place, so the converter has to run it on a copy; the caller's tensor
    // must not change.
    EXPECT_EQ(values, original);

    EXPECT_TRUE(TensorImageConverter::float32TensorToQImage(nullptr, 4, 4, 0, 0, true).isNull());
    EXPECT_TRUE(TensorImageConverter::float32TensorToQImage(values.data(), 0, 4, 0, 0, true).isNull());
    EXPECT_TRUE(TensorImageConverter::float32TensorToQImage(values.data(), 4, -1, 0, 0, true).isNull());
}

TEST(TensorImageConverterTest, FillsPlanarChannelsWithoutResamplingAtTheTargetSize) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::black);
    image.setPixelColor(1, 0, Qt::white);
    image.setPixelColor(2, 3, QColor(0, 0, 255));
    image.setPixelColor(3, 1, QColor(51, 102, 204));

    std::vector<float> tensor(3 * 16, -1.0f);
    ASSERT_TRUE(TensorImageConverter::qImageToFloat32Tensor(image, 4, 4, tensor.data()));
    // The planes follow one another, 16 values each, with rows of 4 inside. Blue at (2, 3) is at 2
    // * 16 + 3 * 4 + 2 = 46.
    auto at = [&](int channel, int x, int y) { return tensor[std::size_t(channel * 16 + y * 4 + x)]; };
    struct Pixel {
        int x, y;
        float r, g, b;
    };
    // Channels are divided by 255: 51, 102 and 204 become 0.2, 0.4 and 0.8.
    for (const Pixel& p :
         {Pixel{1, 0, 1, 1, 1}, Pixel{0, 0, 0, 0, 0}, Pixel{2, 3, 0, 0, 1}, Pixel{3, 1, 0.2f, 0.4f, 0.8f}}) {
        EXPECT_FLOAT_EQ(at(0, p.x, p.y), p.r) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(at(1, p.x, p.y), p.g) << p.x << "," << p.y;
        EXPECT_FLOAT_EQ(at(2, p.x, p.y), p.b) << p.x << "," << p.y;
    }
}

TEST(TensorImageConverterTest, SquashesOtherSizesToTheTarget) {
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    // 40 x 10 into 8 x 8 changes the proportions. The picture has one colour, so resampling cannot
    // alter a value, and padding would show up as a value that is not pure red.
    std::vector<float> tensor(3 * 8 * 8, -1.0f);
    ASSERT_TRUE(TensorImageConverter::qImageToFloat32Tensor(image, 8, 8, tensor.data()));
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_FLOAT_EQ(tensor[i], 1.0f);
        EXPECT_FLOAT_EQ(tensor[64 + i], 0.0f);
        EXPECT_FLOAT_EQ(tensor[128 + i], 0.0f);
    }
}

TEST(TensorImageConverterTest, RefusesBadArgumentsAndWritesNothing) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Large enough for a full 518 x 518 input, and filled with -1, which a conversion to the range
    // 0 to 1 would not write.
    std::vector<float> tensor(3 * 518 * 518, -1.0f);
    EXPECT_FALSE(TensorImageConverter::qImageToFloat32Tensor(QImage(), 4, 4, tensor.data()));
    EXPECT_FALSE(TensorImageConverter::qImageToFloat32Tensor(image, 4, 4, nullptr));
    EXPECT_FALSE(TensorImageConverter::qImageToFloat32Tensor(image, 0, 518, tensor.data()));
    EXPECT_FALSE(TensorImageConverter::qImageToFloat32Tensor(image, 518, -2, tensor.data()));
    for (const float value : tensor)
        ASSERT_EQ(value, -1.0f);
}
} // namespace
