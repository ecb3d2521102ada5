/*
 * Feeds hand-made linear frames to a FileImageDriver and checks the QImage it hands out. A frame
 * passes through two steps: delivery stores it, and draw converts it to sRGB bytes and turns it
 * upright, so an image exists only after both. Zeroing or discarding must drop the image as well
 * as the stored frame.
 */
#include "framefeed.h"
#include "messagelog.h"

#include "render/fileimagedriver.h"

#include <gtest/gtest.h>

namespace {
// Row 0 is the bottom of a delivered frame, but the top of a QImage.
LinearRgb redBottomBlueTop(int, int y) { return y == 0 ? solid(1, 0, 0) : solid(0, 0, 0.5f); }

// Left column white, the rest black, so a wrong row length shows.
LinearRgb leftColumnWhite(int x, int) { return x == 0 ? solid(1, 1, 1) : solid(0, 0, 0); }
} // namespace

TEST(FileImageDriver, DrawConvertsTheFrameIntoAnUprightRgb888Image) {
    FileImageDriver driver;
    ASSERT_TRUE(deliverFrame(driver, 3, 2, redBottomBlueTop));
    EXPECT_TRUE(driver.getImage().isNull()); // nothing converted before draw
    driver.draw({});
    const QImage image = driver.getImage();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    for (int x = 0; x < 3; ++x) {
        // Linear 0.5 is about 0.735 in sRGB, or 187.5 of 255, and is cut to 187 instead of being
        // rounded up. A full channel is expected as 254.
        EXPECT_EQ(image.pixel(x, 0), qRgb(0, 0, 187)) << x;
        EXPECT_EQ(image.pixel(x, 1), qRgb(254, 0, 0)) << x;
    }
}

TEST(FileImageDriver, FramesOfTheSamePixelCountKeepTheirOwnSides) {
    struct Case {
        int width, height;
    };
    // Neighbouring cases share a pixel count, 20000 or 200, so a driver that compares only the
    // count would keep the old sides. Width 5 also gives rows of 15 bytes, which QImage pads to a
    // multiple of four.
    const Case cases[] = {{100, 200}, {200, 100}, {5, 40}, {40, 5}, {40, 5}};
    FileImageDriver driver;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ASSERT_TRUE(deliverFrame(driver, c.width, c.height, leftColumnWhite));
        driver.draw({});
        const QImage image = driver.getImage();
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        // Visits just the first and last row. The height must be above 1, or the step would be 0
        // and the loop would not end.
        for (int y = 0; y < c.height; y += c.height - 1) {
            EXPECT_EQ(image.pixel(0, y), qRgb(254, 254, 254));
            EXPECT_EQ(image.pixel(1, y), qRgb(0, 0, 0));
            EXPECT_EQ(image.pixel(c.width - 1, y), qRgb(0, 0, 0));
        }
    }
}

TEST(FileImageDriver, ZeroAndDiscardLeaveNoImageUntilTheNextFrameIsDrawn) {
    using Clear = void (*)(FileImageDriver&);
    const std::pair<const char*, Clear> clears[] = {
        {"zero", [](FileImageDriver& d) { d.zero(); }},
        {"discardFrame", [](FileImageDriver& d) { d.discardFrame(); }},
    };
    for (const auto& [name, clear] : clears) {
        SCOPED_TRACE(name);
        FileImageDriver driver;
        ASSERT_TRUE(deliverFrame(driver, 4, 3, redBottomBlueTop));
        driver.draw({});
        ASSERT_FALSE(driver.getImage().isNull());
        clear(driver);
        EXPECT_TRUE(driver.getImage().isNull());
        driver.draw({}); // the delivered frame was forgotten: still nothing
        EXPECT_TRUE(driver.getImage().isNull());
        ASSERT_TRUE(deliverFrame(driver, 4, 3, redBottomBlueTop));
        driver.draw({});
        EXPECT_EQ(driver.getImage().pixel(0, 2), qRgb(254, 0, 0));
    }
}

TEST(FileImageDriver, MappingBeforeAnyFrameSizeGivesNullSilently) {
    MessageLog log;
    // The list is static and may still hold messages from earlier tests.
    MessageLog::lines().clear();
    FileImageDriver driver;
    EXPECT_EQ(driver.map_texture_buffer(), nullptr);
    EXPECT_TRUE(MessageLog::lines().isEmpty());
}
