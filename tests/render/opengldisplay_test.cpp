/*
 * Tests the OpenGL display and its driver by the pixels they produce: before a frame exists, next
 * to the interactive display showing the same scene, and with the driver drawing into a tiny
 * framebuffer. The fixture skips its tests where no OpenGL 3.3 context can be made. The two
 * displays are compared only below the progress text, as its glyphs need not match.
 */
#include "framefeed.h"
#include "printscene.h"

#include "render/opengldisplay.h"
#include "render/opengldriver.h"
#include "render/qtdisplay.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
constexpr int Width = 160;
constexpr int Height = 120;

QSurfaceFormat coreFormat() {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

// Under the offscreen platform, or without a GL driver, no context can be made.
bool canMakeContext() {
    QOpenGLContext context;
    context.setFormat(coreFormat());
    // The format is read after create, when it tells what was really obtained; a driver may give
    // an older version than requested.
    return context.create() && context.format().version() >= qMakePair(3, 3);
}

// Shows a display at the test size, lets the settle delay pass so that the scene's only
// pass is the full-size one, and waits for all samples.
template <typename Display>
void renderPrint(Display& display, const PrintScene& scene, unsigned short samples) {
    int lastPercent = -1;
    QObject::connect(display.statusController().get(), &StatusController::status, &display,
                     [&](const Status& status) { lastPercent = status.getValue(); });
    display.resize(Width, Height);
    display.show();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    QTest::qWait(300);
    display.setSamples(samples);
    display.setupScene(scene.factory(PrintScene::Glass));
    display.renderScene();
    // The wait runs the event loop, so status signals and repaints are handled meanwhile; it gives
    // up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastPercent == 100; }, 30000));
}

int largestChannelDifference(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class OpenGLDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canMakeContext())
            GTEST_SKIP() << "no OpenGL 3.3 context on the platform "
                         << qPrintable(QGuiApplication::platformName());
        // Has to come before show, because the widget's context is created with the format set by
        // then.
        display.setFormat(coreFormat());
    }

    // Everything below the progress text, which the two paint engines draw differently.
    int textBottom() const {
        // Measured in bold, the weight of the progress text, with two pixels to spare.
        QFont bold = display.font();
        bold.setWeight(QFont::Bold);
        return QFontMetrics(bold).height() + 2;
    }

    OpenGLDisplay display;
};
} // namespace

TEST_F(OpenGLDisplayTest, BeforeTheFirstFrameShowsTheClearColourAndTheProgressText) {
    display.resize(Width, Height);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    const QImage image = display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(Width, Height));
    // Bottom left corner, centre, and the right edge just below the text, with one level of leeway
    // for rounding.
    for (const QPoint p :
         {QPoint(0, Height - 1), QPoint(Width / 2, Height / 2), QPoint(Width - 1, textBottom())})
        EXPECT_LE(largestChannelDifference(image.pixel(p), qRgb(13, 13, 13)), 1) << p.x() << "," << p.y();
    int white = 0;
    for (int y = 0; y < textBottom(); ++y)
        for (int x = 0; x < Width; ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255);
    // Glyph shapes depend on the font, so a modest count of pure white pixels is enough to prove
    // that text was drawn.
    EXPECT_GT(white, 20);
}

TEST_F(OpenGLDisplayTest, ShowsTheSameFrameAsTheInteractiveDisplay) {
    const PrintScene scene;
    QtDisplay reference;
    renderPrint(reference, scene, 4);
    // Size, scene and sample count must equal those of the reference: the glass look is noisy, and
    // the limit of 3 levels holds only if both pictures carry the same noise.
    renderPrint(display, scene, 4);
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage actual = display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(actual.size(), expected.size());
    // The table truncates to 1/4095 and then to a level; the shader rounds once.
    int largest = 0;
    int differing = 0;
    for (int y = textBottom(); y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int difference = largestChannelDifference(actual.pixel(x, y), expected.pixel(x, y));
            largest = std::max(largest, difference);
            // Only printed; the limit below is on the size of a difference, not on how many pixels
            // differ.
            differing += difference > 0;
        }
    std::cout << "OpenGL against the interactive display: " << differing << " pixels differ, by at most "
              << largest << " levels\n";
    EXPECT_LE(largest, 3);
    // Upright: the top-left quadrant of the print is red in both.
    EXPECT_GT(qRed(actual.pixel(55, 35)), 200);
    EXPECT_LT(qBlue(actual.pixel(55, 35)), 60);
    // 50 rows further down the same column lies the blue quadrant; a flipped picture would swap
    // the two.
    EXPECT_GT(qBlue(actual.pixel(55, 85)), 200);
}

TEST_F(OpenGLDisplayTest, DriverDrawsUprightAndZeroBlanksOnlyTheReadableFrame) {
    display.resize(Width, Height);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    display.makeCurrent();
    {
        // The enclosing block ends before doneCurrent, so the framebuffer frees its GL objects
        // while the context is still current. At 4 x 2 it matches the frame, one target pixel for
        // each frame pixel.
        QOpenGLFramebufferObject target(4, 2);
        ASSERT_TRUE(target.bind());
        // Binding the framebuffer does not set the viewport, which would otherwise keep its
        // earlier size.
        QOpenGLContext::currentContext()->functions()->glViewport(0, 0, 4, 2);
        OpenGLDriver driver(&display);
        const auto drawn = [&] {
            driver.draw({});
            return target.toImage().convertToFormat(QImage::Format_RGB32);
        };

        ASSERT_TRUE(deliverFrame(driver, 4, 2,
                                 [](int, int y) { return y == 0 ? solid(1, 0, 0) : solid(0, 0, 0.5f); }));
        QImage image = drawn();
        // Row 0 of the image is the top, which is y = 1 in the frame. Linear 0.5 is 0.7354 on the
        // sRGB curve, or 187.52 of 255, so 188 when rounded.
        EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 188)); // the shader rounds where the table truncates
        EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));

        // A frame being written when zero comes keeps its contents.
        ccl::DisplayDriver::Params params;
        params.full_size = ccl::make_int2(4, 2);
        ASSERT_TRUE(driver.update_begin(params, 4, 2));
        ccl::half4* pixels = driver.map_texture_buffer();
        ASSERT_NE(pixels, nullptr);
        for (int i = 0; i < 8; ++i)
            pixels[i] = {ccl::float_to_half(0), ccl::float_to_half(1), ccl::float_to_half(0),
                         ccl::float_to_half(1)};
        driver.zero();
        // The green frame is not finished yet, so this draw still takes the readable frame, now
        // black. Only update_end makes the green one visible.
        image = drawn();
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(3, 1), qRgb(0, 0, 0));
        driver.update_end();
        EXPECT_EQ(drawn().pixel(2, 1), qRgb(0, 255, 0));
        target.release();
    }
    display.doneCurrent();
}
