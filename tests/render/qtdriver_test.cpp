/*
 * Feeds frames of known colours straight into a QtDriver, without a session, and checks the image
 * the display ends up with. A frame is written between update_begin and update_end, and draw then
 * hands it to the display. Writing and showing use separate slots, so the tests draw in the middle
 * of a write and keep earlier images to see that neither disturbs the other.
 */
#include "framefeed.h"
#include "messagelog.h"

#include "render/qtdisplay.h"
#include "render/qtdriver.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class QtDriverTest : public ::testing::Test {
protected:
    void draw() { driver.draw({}); }

    // Declared before the driver that points to it, so it is destroyed after it.
    QtDisplay display;
    QtDriver driver{&display};
};

LinearRgb redBottomBlueTop(int, int y) { return y == 0 ? solid(1, 0, 0) : solid(0, 0, 0.5f); }
} // namespace

TEST_F(QtDriverTest, DrawHandsTheDisplayAnUprightOpaqueFrame) {
    ASSERT_TRUE(deliverFrame(driver, 3, 2, redBottomBlueTop));
    draw();
    const QImage image = display.image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image.pixel(x, 0), qRgb(0, 0, 187)) << x; // slot row 1 is the top
        EXPECT_EQ(image.pixel(x, 1), qRgb(254, 0, 0)) << x;
    }
}

TEST_F(QtDriverTest, AFrameIsConvertedOnceAndTheDisplaysCopyIsNeverOverwritten) {
    ASSERT_TRUE(deliverFrame(driver, 4, 4, [](int, int) { return solid(1, 0, 0); }));
    draw();
    const QImage first = display.image();
    draw(); // no new frame: nothing converted, nothing handed over
    // A QImage's cache key changes with its contents, so an equal key means that the display still
    // holds the very same image.
    EXPECT_EQ(display.image().cacheKey(), first.cacheKey());

    ASSERT_TRUE(deliverFrame(driver, 4, 4, [](int, int) { return solid(0, 1, 0); }));
    draw();
    EXPECT_NE(display.image().cacheKey(), first.cacheKey());
    EXPECT_EQ(display.image().pixel(1, 1), qRgb(0, 254, 0));
    // The image kept from the first draw is still red after the green frame, so its pixels were
    // not reused.
    EXPECT_EQ(first.pixel(1, 1), qRgb(254, 0, 0));
}

TEST_F(QtDriverTest, ASizeChangeResizesOnlyTheSlotBeingWritten) {
    ASSERT_TRUE(deliverFrame(driver, 100, 100, [](int, int) { return solid(1, 0, 0); }));
    ccl::DisplayDriver::Params params;
    params.full_size = ccl::make_int2(200, 50);
    ASSERT_TRUE(driver.update_begin(params, 200, 50));
    ASSERT_NE(driver.map_texture_buffer(), nullptr);
    draw(); // the readable slot still holds the 100 x 100 frame
    EXPECT_EQ(display.image().size(), QSize(100, 100));
    EXPECT_EQ(display.image().pixel(50, 50), qRgb(254, 0, 0));
    driver.update_end();
    draw();
    EXPECT_EQ(display.image().size(), QSize(200, 50));
    EXPECT_EQ(display.image().pixel(150, 25), qRgb(0, 0, 0)); // a resized slot starts black
}

TEST_F(QtDriverTest, MappingBeforeAnyFrameSizeLogsAndGivesNull) {
    MessageLog log;
    // The list is static and may still hold lines from an earlier log.
    MessageLog::lines().clear();
    EXPECT_EQ(driver.map_texture_buffer(), nullptr);
    EXPECT_EQ(MessageLog::lines(), QStringList{"critical ERROR: Buffer is empty!"});
    draw(); // no frame: the display keeps its null image
    EXPECT_TRUE(display.image().isNull());
}

TEST_F(QtDriverTest, ZeroBlanksTheShownFrameThroughTheEventLoop) {
    ASSERT_TRUE(deliverFrame(driver, 6, 4, [](int, int) { return solid(1, 1, 1); }));
    draw();
    driver.zero();
    EXPECT_EQ(display.image().pixel(2, 2), qRgb(254, 254, 254)); // replaced on the GUI thread only
    QCoreApplication::processEvents();
    const QImage blanked = display.image();
    ASSERT_EQ(blanked.size(), QSize(6, 4));
    EXPECT_EQ(blanked.pixel(2, 2), qRgb(0, 0, 0));
    draw(); // both slots were cleared: the next conversion is black too
    EXPECT_EQ(display.image().pixel(5, 3), qRgb(0, 0, 0));
}
