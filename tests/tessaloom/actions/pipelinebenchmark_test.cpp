/*
 * Prints how long blurring, depth estimation and refocusing take on synthetic photographs of up to
 * 4000x3000 pixels. The blur is timed alone first, on a depth ramp built in memory; then the whole
 * depth pipeline runs twice on a saved PNG. The blobs of the second run are stored on the same
 * view and the refocus is timed from them, so the order of the parts matters.
 */
#include "tessaloom/actions/bokehprocessor.h"
#include "tessaloom/actions/depthprocessor.h"

#include "depth/bokehutils.h"
#include "tessaloom/actions/pipelinefixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSettings>

#include <cstdio>

// Timings of the expensive stages on large photographs. Disabled in the suite;
// run with --gtest_also_run_disabled_tests --gtest_filter='PipelineBenchmark*'.
// Nothing is asserted beyond the runs succeeding.
namespace {
class PipelineBenchmark : public PipelineFixture {
protected:
    void setPasses(int passes) {
        // The settings object is destroyed when the function returns, which writes the value to
        // the fixture's own file before the next run starts.
        QSettings settings(Config::getSettingsFile(), QSettings::IniFormat);
        settings.setValue("bokehQuality", passes);
    }
};

TEST_F(PipelineBenchmark, DISABLED_BlurDepthAndRefocusOfLargePhotos) {
    for (const QSize size : {QSize(2000, 1500), QSize(4000, 3000)}) {
        const QImage photo = nearLeftPhoto(size.width(), size.height());
        QImage depth(size, QImage::Format_Grayscale8);
        // A linear ramp: at width 2000, x = 0 gives 255 and x = 1999 gives 0, so with the focus at
        // depth 0 the left edge lies furthest from it.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                depth.scanLine(y)[x] = uchar(255 - x * 255 / (size.width() - 1));
        for (const int passes : {1, 5}) {
            BokehUtils::Settings settings;
            settings.focusDepth = 0.0f;
            settings.blurAmount = 1.0f;
            settings.maxBlurRatio = 0.02f;
            settings.passes = passes;
            QElapsedTimer timer;
            timer.start();
            const QImage blurred = BokehUtils::blur(std::make_shared<StatusController>(), photo, depth, settings);
            ASSERT_FALSE(blurred.isNull());
            // For 4000x3000 the last number is 9 * 12,000,000 * 4 / 1,000,000 = 432 MB.
            std::printf("blur %dx%d, %d pass(es), amount 1: %lld ms (pyramid of one pass: %lld MB)\n", size.width(),
                        size.height(), passes, timer.elapsed(), 9LL * size.width() * size.height() * 4 / 1000000);
        }
    }

    const QImage photo = nearLeftPhoto(4000, 3000);
    auto file = view(photo, "large.png");
    QElapsedTimer timer;
    timer.start();
    // This run includes the loading only if nothing in the process has loaded the model before;
    // the repeat below finds it in memory.
    auto depth = DepthProcessor(nullptr).run(file, QSize()).result();
    ASSERT_TRUE(depth.has_value()) << depth.error().toStdString();
    std::printf("depth pipeline 4000x3000, first (with model load): %lld ms\n", timer.elapsed());
    timer.restart();
    depth = DepthProcessor(nullptr).run(file, QSize()).result();
    ASSERT_TRUE(depth.has_value());
    std::printf("depth pipeline 4000x3000 (load PNG, estimate, two JPEG blobs): %lld ms\n", timer.elapsed());

    file->setDepthThumbnail(depth->depthThumbBlob);
    file->setDepthImage(depth->depthPreviewBlob);
    file->setDepthThumbnailGenerated(true);
    for (const int passes : {1, 5}) {
        setPasses(passes);
        timer.restart();
        const auto bokeh = BokehProcessor(std::make_shared<StatusController>(), {0.25, 0.5}, 1.0f)
                               .run(file, QSize())
                               .bokehFuture.result();
        ASSERT_TRUE(bokeh.has_value()) << bokeh.error().toStdString();
        std::printf("refocus 4000x3000 from a stored depth map, %d pass(es), amount 1: %lld ms\n", passes,
                    timer.elapsed());
    }
}
} // namespace
