#include "interlacer/rowstretch.h"

#include "interlacer/canvas.h"

#include "canvaspixels.h"
#include "workerrun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<Canvas> noisyCanvas(unsigned int width, unsigned int height) {
    auto canvas = std::make_unique<Canvas>(width, height, 100, 100);
    std::vector<std::uint16_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint16_t((i * 2654435761u) >> 7);
    EXPECT_TRUE(
        canvas->writePixels(Window<unsigned int>(0, 0, width, height), rgb.data(), std::size_t(width) * 3));
    return canvas;
}

// Stretching up and down by whole, simple and awkward ratios.
const std::pair<unsigned int, unsigned int> Heights[] = {
    {7, 17}, {40, 120}, {40, 80}, {3, 1000}, {100, 37}, {5, 6}, {600, 599}, {1, 9}, {9, 1}, {1999, 6000}};

TEST(RowStretchTest, RowsEqualTheImageLibrarysScale) {
    for (const auto& [source, target] : Heights) {
        const unsigned int width = 3;
        const std::unique_ptr<Canvas> owner = noisyCanvas(width, source);
        Canvas& canvas = *owner;
        const CanvasPixels before(canvas);
        canvas.scale(width, target, nullptr);
        const CanvasPixels scaled(canvas);
        ASSERT_EQ(scaled.height(), target);

        const RowStretch stretch(source, target);
        std::vector<std::uint16_t> row(width * 3);
        int mismatches = 0;
        for (unsigned int y = 0; y < target; ++y) {
            ASSERT_LE(stretch.firstSourceRow(y), stretch.lastSourceRow(y));
            ASSERT_LT(stretch.lastSourceRow(y), source);
            const unsigned int first = stretch.firstSourceRow(y);
            stretch.apply(y, before.row(first), first, width * 3, width, row.data());
            mismatches += !std::equal(row.begin(), row.end(), scaled.row(y));
        }
        EXPECT_EQ(mismatches, 0) << source << " to " << target << " rows";
    }
}

TEST(RowStretchTest, AStretchedSaveEqualsScalingThenSaving) {
    QTemporaryDir dir;
    for (const auto& [source, target] : {std::pair{37u, 100u}, std::pair{64u, 20u}}) {
        const std::unique_ptr<Canvas> owner = noisyCanvas(45, source);
        Canvas& canvas = *owner;
        ASSERT_TRUE(canvas.save(dir.filePath("stretched.png"), nullptr, Image::SaveOptions{target, 3}));
        canvas.scale(45, target, nullptr);
        ASSERT_TRUE(canvas.save(dir.filePath("scaled.png"), nullptr));
        Image stretched, scaled;
        ASSERT_TRUE(stretched.load(dir.filePath("stretched.png")));
        ASSERT_TRUE(scaled.load(dir.filePath("scaled.png")));
        EXPECT_EQ(stretched.getHeight(), target);
        const CanvasPixels a(stretched), b(scaled);
        ASSERT_EQ(a.height(), b.height());
        int mismatches = 0;
        for (unsigned int y = 0; y < a.height(); ++y)
            mismatches += !std::equal(a.row(y), a.row(y) + 45 * 3, b.row(y));
        EXPECT_EQ(mismatches, 0) << source << " to " << target << " rows";
    }
}

} // namespace
