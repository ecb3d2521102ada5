/*
 * Exercises FileImageRenderer, whose render call blocks until the picture is finished and returns
 * it as a QImage. The tests cover size and orientation, null images for empty sizes and
 * interrupted jobs, and the routing of progress to the status controller. Each test keeps one
 * renderer for several renders, so state left over from an earlier one would show. The last test
 * measures whether denoising brings a render of few samples closer to one of many.
 */
#include "printscene.h"

#include "render/fileimagerenderer.h"
#include "render/imagedenoiser.h"

#include "common/statusbuilder.h"

#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
class FileImageRendererTest : public ::testing::Test {
protected:
    FileImageRendererTest() {
        renderer.setupScene(scene.factory());
        renderer.setSamples(4);
    }

    // Declared before the renderer, so it is destroyed after it.
    PrintScene scene;
    FileImageRenderer renderer;
};

// RMS difference of the colour channels in levels.
double rmse(const QImage& a, const QImage& b) {
    // The sum runs over the size of a, so b has to be at least as large. A difference of 2 levels
    // in every channel gives a result of 2.
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    return std::sqrt(sum / (3.0 * a.width() * a.height()));
}
} // namespace

TEST_F(FileImageRendererTest, RendersAnUprightRgb888ImageOfTheAskedSize) {
    struct Case {
        int width, height;
    };
    // The repeated size is a video's next frame on the same driver.
    const Case cases[] = {{48, 32}, {32, 48}, {40, 40}, {40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const QImage image = renderer.render(c.width, c.height);
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        // The panel is a centred square of about 83 % of the shorter side.
        const int cx = c.width / 2, cy = c.height / 2;
        // At 48 x 32 this is 6, while half the panel is about 13 pixels, so the four samples fall
        // near the middle of their quadrants.
        const int d = std::min(c.width, c.height) / 5;
        EXPECT_EQ(image.pixel(cx - d, cy - d), qRgb(254, 0, 0));
        EXPECT_EQ(image.pixel(cx + d, cy - d), qRgb(0, 254, 0));
        EXPECT_EQ(image.pixel(cx - d, cy + d), qRgb(0, 0, 254));
        EXPECT_EQ(image.pixel(cx + d, cy + d), qRgb(254, 254, 254));
    }
}

TEST_F(FileImageRendererTest, ARenderWithoutAFrameGivesANullImageNotThePreviousOne) {
    ASSERT_FALSE(renderer.render(24, 24).isNull());
    // One zero side is enough to leave nothing to render. The successful render before makes a
    // stale image possible, and the one after shows that the renderer still works.
    const std::pair<int, int> empty[] = {{0, 0}, {0, 16}, {16, 0}};
    for (const auto& [width, height] : empty)
        EXPECT_TRUE(renderer.render(width, height).isNull()) << width << " x " << height;
    EXPECT_EQ(renderer.render(24, 24).size(), QSize(24, 24));
}

TEST_F(FileImageRendererTest, AnInterruptionStopsTheRenderAtOnceAndGivesANullImage) {
    struct Case {
        const char* name;
        std::function<void(StatusController&)> interrupt;
        bool beforeRender;
    };
    // The first case checks that starting a render does not clear an interruption that is already
    // set. The last one interrupts through a whole status object instead of the direct call.
    const Case cases[] = {
        {"interrupted before the render", [](StatusController& c) { c.interrupt(); }, true},
        {"interrupted while rendering", [](StatusController& c) { c.interrupt(); }, false},
        {"an interrupted status while rendering",
         [](StatusController& c) {
             Status status = StatusBuilder::builder()->build();
             status.setInterrupted(true);
             c.setStatus(status);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controller = std::make_shared<StatusController>();
        renderer.setStatusController(controller);
        // Far more samples than the test could wait for: only a cancel ends the render.
        renderer.setSamples(30000);
        if (c.beforeRender)
            c.interrupt(*controller);
        QCoreApplication::processEvents(); // drop the progress of earlier renders
        bool progressed = false;
        // The controller is also the context object, so the lambda runs in this thread while
        // qWaitFor handles events. The flag is therefore not shared between threads.
        QObject::connect(controller.get(), &StatusController::status, controller.get(),
                         [&](const Status&) { progressed = true; });
        // Since render blocks, it runs on a pool thread and leaves this one free to interrupt it.
        QFuture<QImage> image = QtConcurrent::run([this] { return renderer.render(64, 64); });
        if (!c.beforeRender) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return progressed; }, 30000)); // the session is running
            c.interrupt(*controller);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return image.isFinished(); }, 30000));
        EXPECT_TRUE(image.result().isNull());

        // Once the job's controller is cleared the same renderer renders again.
        controller->reset();
        // The sample count is a setting of the shared renderer and would otherwise stay at 30000
        // for this render.
        renderer.setSamples(2);
        EXPECT_EQ(renderer.render(16, 16).size(), QSize(16, 16));
    }
}

TEST_F(FileImageRendererTest, ProgressGoesToTheControllerLastGiven) {
    const std::shared_ptr<StatusController> initial = renderer.statusController();
    ASSERT_NE(initial, nullptr);
    const auto job = std::make_shared<StatusController>();
    renderer.setStatusController(job);
    renderer.setStatusController(nullptr); // a fresh controller replaces the job's
    const std::shared_ptr<StatusController> fresh = renderer.statusController();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, job);
    // Spying on the two replaced controllers as well shows that giving a new one disconnects the
    // old; the counts of zero below depend on it.
    QSignalSpy initialSpy(initial.get(), &StatusController::status);
    QSignalSpy jobSpy(job.get(), &StatusController::status);
    QSignalSpy freshSpy(fresh.get(), &StatusController::status);
    ASSERT_FALSE(renderer.render(16, 16).isNull());
    QCoreApplication::processEvents(); // progress is queued from the path tracer's threads
    ASSERT_FALSE(freshSpy.isEmpty());
    EXPECT_EQ(freshSpy.last().at(0).value<Status>().getValue(), 100);
    EXPECT_EQ(jobSpy.count(), 0);
    EXPECT_EQ(initialSpy.count(), 0);
}

// Glass in front of a white world: few samples show sparse bright reflections.
TEST_F(FileImageRendererTest, ADenoisedFewSampleRenderLiesCloserToAManySampleReference) {
    // Replaces the scene from the fixture, as the plain one would not give the noise this test
    // needs.
    renderer.setupScene(scene.factory(PrintScene::Glass));
    constexpr int Side = 48;
    renderer.setSamples(256);
    const QImage reference = renderer.render(Side, Side);
    ASSERT_FALSE(reference.isNull());
    for (const unsigned short samples : {2, 4, 16}) {
        SCOPED_TRACE(samples);
        renderer.setSamples(samples);
        const QImage raw = renderer.render(Side, Side);
        ASSERT_FALSE(raw.isNull());
        const QImage denoised = ImageDenoiser().denoise(raw);
        // The sizes must agree before rmse reads both images at the same coordinates.
        ASSERT_EQ(denoised.size(), raw.size());
        const double rawError = rmse(raw, reference);
        const double denoisedError = rmse(denoised, reference);
        std::cout << "RMSE of " << samples << " samples to the 256-sample reference: raw " << rawError
                  << ", denoised " << denoisedError << "\n";
        // Without noticeable noise the comparison that follows would prove nothing, so the test
        // insists on an error above one level first.
        EXPECT_GT(rawError, 1.0); // the few-sample render is noisy at all
        EXPECT_LT(denoisedError, rawError);
    }
}
