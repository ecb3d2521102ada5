/*
 * Checks the refocusing of a single image, which runs as a depth stage followed by a blur stage,
 * each with its own future. Views are built with a stored depth map, so that the depth stage has
 * nothing to estimate, or without one, so that both stages run. Sharpness is judged by comparing
 * column ranges of the result with the source photo, while recorded status messages reveal the
 * order of the stages and the number of blur passes.
 */
#include "tessaloom/actions/bokehprocessor.h"

#include "depth/globalpoolsize.h"
#include "depth/statusrecorder.h"
#include "tessaloom/actions/pipelinefixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSettings>
#include <QThread>

#include <cstdlib>
#include <vector>

namespace {
class BokehProcessorTest : public PipelineFixture {
protected:
    // A view whose depth map was stored before: near on the left half.
    std::shared_ptr<FileData> storedView(const QImage& photo, QSize depthSize) {
        auto file = view(photo);
        // The constructor leaves the pixels uninitialised, so the loops write each one. At width
        // 100, columns 0 to 49 become 255 (near) and 50 to 99 become 0 (far).
        QImage near(depthSize, QImage::Format_Grayscale8);
        for (int y = 0; y < near.height(); ++y)
            for (int x = 0; x < near.width(); ++x)
                near.scanLine(y)[x] = x < near.width() / 2 ? 255 : 0;
        // Keeping the aspect ratio turns a 100x50 map into an 80x40 thumbnail.
        file->setDepthThumbnail(ImageUtils::imageToBlob(near.scaled(80, 80, Qt::KeepAspectRatio)));
        file->setDepthImage(ImageUtils::imageToBlob(near));
        file->setDepthThumbnailGenerated(true);
        return file;
    }

    // Mean difference of green and blue (the noise) between two images in the
    // columns [from, to), as a measure of blur.
    static double change(const QImage& a, const QImage& b, int from, int to) {
        // Both channels count as samples: a single pixel that differs by 10 in green and 20 in
        // blue gives 30 / 2 = 15. The images must cover the same columns and rows, and the range
        // must not be empty, or the division has no samples.
        double sum = 0;
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = from; x < to; ++x) {
                sum += std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
                sum += std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y)));
                count += 2;
            }
        return sum / count;
    }

    // An invalid variant removes the key, which tests the default. The local QSettings writes its
    // changes out when it is destroyed on return, before the caller starts a processor.
    void setBokehQuality(const QVariant& value) {
        QSettings settings(Config::getSettingsFile(), QSettings::IniFormat);
        if (value.isValid())
            settings.setValue("bokehQuality", value);
        else
            settings.remove("bokehQuality");
    }
};

// The focus is given in fractions of the image, so x = 0.25 lies in the near left half and 0.75 in
// the far right half. Points outside 0 to 1 are expected to act like the nearest edge: -0.3 as
// near, 1.7 as far.
struct FocusCase {
    const char* name;
    QPointF focus;
    float blurAmount;
    bool farBlurred;
};

// Only what lies behind the focal plane blurs: focusing far keeps all sharp.
const FocusCase FOCUS_CASES[] = {
    {"focus near", {0.25, 0.5}, 1.0f, true}, {"focus left of the image", {-0.3, 0.5}, 1.0f, true},
    {"focus far", {0.75, 0.5}, 1.0f, false}, {"focus right of the image", {1.7, 0.5}, 1.0f, false},
    {"no blur", {0.25, 0.5}, 0.0f, false},
};

TEST_F(BokehProcessorTest, StoredDepthKeepsNearSharpAndBlursFar) {
    const QImage photo = nearLeftPhoto(200, 100);
    for (const FocusCase& c : FOCUS_CASES) {
        SCOPED_TRACE(c.name);
        // A stored preview of half the size is stretched to the working size.
        auto file = storedView(photo, {100, 50});
        auto controller = std::make_shared<StatusController>();
        // The empty size sets no limit, so the result keeps the photo's 200x100.
        BokehProcessor::Futures futures =
            BokehProcessor(controller, c.focus, c.blurAmount).run(file, QSize());

        // Checked without waiting: with a stored map the depth future must already be finished
        // when run returns.
        ASSERT_TRUE(futures.depthFuture.isFinished());
        const auto depth = futures.depthFuture.result();
        ASSERT_TRUE(depth.has_value());
        EXPECT_EQ(depth->thumbBlob, file->depthThumbnail());
        EXPECT_EQ(depth->preview, file->depthImage());
        EXPECT_TRUE(depth->image.isNull());

        const auto bokeh = futures.bokehFuture.result();
        ASSERT_TRUE(bokeh.has_value()) << bokeh.error().toStdString();
        ASSERT_EQ(bokeh->image.size(), QSize(200, 100));
        EXPECT_EQ(blobSize(bokeh->thumbBlob), QSize(80, 40));
        // The preview is enlarged to 2000 on its long side, keeping the 2:1 shape.
        EXPECT_EQ(blobSize(bokeh->preview), QSize(2000, 1000));
        // The depth edge lies at column 100. Leaving out columns 80 to 119 keeps blur that spreads
        // across the edge from affecting either measurement.
        EXPECT_LT(change(bokeh->image, photo, 0, 80), 3.0);
        if (c.farBlurred)
            EXPECT_GT(change(bokeh->image, photo, 120, 200), 30.0);
        else
            EXPECT_LT(change(bokeh->image, photo, 120, 200), 3.0);
    }
}

TEST_F(BokehProcessorTest, EstimatesMissingDepthBeforeTheBlur) {
    auto file = view(nearLeftPhoto(200, 100));
    auto controller = std::make_shared<StatusController>();
    StatusRecorder recorder(controller);
    // The blur's first status waits until the futures are in hand, then looks.
    QSemaphore futuresKnown;
    QFuture<BokehProcessor::Outcome> depthFuture;
    std::vector<bool> depthDoneAtBlurStart;
    recorder.onStatus([&](const Status& status) {
        if (status.getDescription() != "Initializing")
            return;
        // Only one permit is released, so the test relies on a single "Initializing" status; a
        // second one would block here.
        futuresKnown.acquire();
        depthDoneAtBlurStart.push_back(depthFuture.isFinished());
    });
    BokehProcessor::Futures futures =
        BokehProcessor(controller, {0.25, 0.5}, 1.0f).run(file, QSize(100, 100));
    // The assignment must come before the release, because the callback reads depthFuture as soon
    // as it gets the permit.
    depthFuture = futures.depthFuture;
    futuresKnown.release();

    const auto bokeh = futures.bokehFuture.result();
    ASSERT_TRUE(bokeh.has_value()) << bokeh.error().toStdString();
    // Safe to read only after the blur's result has arrived, as the callback fills the vector
    // while the stages run.
    EXPECT_EQ(depthDoneAtBlurStart, std::vector<bool>{true});
    const auto depth = futures.depthFuture.result();
    ASSERT_TRUE(depth.has_value());
    EXPECT_EQ(blobSize(depth->thumbBlob), QSize(80, 40));
    EXPECT_EQ(blobSize(depth->preview), QSize(2000, 1000));
    EXPECT_TRUE(depth->image.isNull());

    // Fitting 200x100 into the 100x100 limit gives 100x50, so the result is compared with a photo
    // scaled the same way.
    const QImage photo =
        nearLeftPhoto(200, 100).scaled(100, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(bokeh->image.size(), QSize(100, 50));
    EXPECT_LT(change(bokeh->image, photo, 0, 40), 3.0);
    EXPECT_GT(change(bokeh->image, photo, 60, 100), 10.0);
    // Depth statuses first, then the blur's.
    const std::vector<Status> statuses = recorder.statuses();
    // Indexes 0 to 3 belong to the depth stage and 4 is the blur's first status, so at least five
    // entries are needed.
    ASSERT_GT(statuses.size(), 4u);
    EXPECT_EQ(statuses[3].getMessage(), "Depth estimation complete");
    EXPECT_EQ(statuses[4].getDescription(), "Initializing");
}

TEST_F(BokehProcessorTest, BothFuturesFinishWhenAStageFails) {
    const QString missing = QDir(m_models.path()).filePath("gone.png");
    const QString missingError =
        "Failed to load image: " + missing + ": cannot open the file: No such file or directory";
    struct Case {
        const char* name;
        bool storedDepth;
        bool interrupted;
        bool fileMissing;
        QByteArray storedBlob;
        QString depthError; // empty: the stored blobs come back
        QString bokehError;
    };
    // A stored map lets the depth future succeed even when the photo is gone or the map cannot be
    // decoded, and only the blur fails. Without a stored map, the depth error is passed on, so
    // both futures carry the same text.
    const Case cases[] = {
        {"stored depth, missing file", true, false, true, {}, {}, missingError},
        {"no depth, missing file", false, false, true, {}, missingError, missingError},
        {"no depth, interrupted",
         false,
         true,
         false,
         {},
         "Depth estimation interrupted",
         "Depth estimation interrupted"},
        {"undecodable stored depth",
         true,
         false,
         false,
         "not an image",
         {},
         "The stored depth map could not be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = c.storedDepth ? storedView(nearLeftPhoto(40, 20), {40, 20}) : view(nearLeftPhoto(40, 20));
        // Replaces only the preview blob; the thumbnail and the generated flag from storedView
        // stay, so the view still counts as having depth.
        if (!c.storedBlob.isEmpty())
            file->setDepthImage(c.storedBlob);
        if (c.fileMissing)
            file->setFilePath(missing);
        auto controller = std::make_shared<StatusController>();
        // Interrupting before run makes the outcome independent of timing.
        if (c.interrupted)
            controller->interrupt();

        BokehProcessor::Futures futures =
            BokehProcessor(controller, {0.5, 0.5}, 1.0f).run(file, QSize(40, 40));
        const auto bokeh = futures.bokehFuture.result();
        ASSERT_FALSE(bokeh.has_value());
        EXPECT_EQ(bokeh.error(), c.bokehError);
        // Once the blur has reported, the depth future must be finished too, or a caller waiting
        // on it would hang.
        ASSERT_TRUE(futures.depthFuture.isFinished());
        const auto depth = futures.depthFuture.result();
        if (c.depthError.isEmpty()) {
            ASSERT_TRUE(depth.has_value());
            EXPECT_EQ(depth->preview, file->depthImage());
        } else {
            ASSERT_FALSE(depth.has_value());
            EXPECT_EQ(depth.error(), c.depthError);
        }
    }
}

TEST_F(BokehProcessorTest, TakesThePassCountFromTheSettingsFile) {
    struct Case {
        QVariant quality;
        int passes;
    };
    // An unset, zero, negative or non-numeric quality falls back to one pass; "3" gives three.
    const Case cases[] = {{QVariant(), 1}, {"3", 3}, {"0", 1}, {"-2", 1}, {"many", 1}};
    auto file = storedView(nearLeftPhoto(40, 20), {40, 20});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality.toString().toStdString());
        setBokehQuality(c.quality);
        auto controller = std::make_shared<StatusController>();
        // A fresh recorder for each case starts the count at zero.
        StatusRecorder recorder(controller);
        const auto bokeh =
            BokehProcessor(controller, {0.5, 0.5}, 1.0f).run(file, QSize()).bokehFuture.result();
        ASSERT_TRUE(bokeh.has_value());
        // Each blur pass reports this description once, so counting it gives the number of passes.
        int pyramids = 0;
        for (const QString& description : recorder.descriptions())
            pyramids += description == "Creating blur pyramid" ? 1 : 0;
        EXPECT_EQ(pyramids, c.passes);
    }
}

// Every stage runs on the global pool and the blur spreads over it; with one
// thread there the refocus still ends, with the picture many threads give.
TEST_F(BokehProcessorTest, RefocusesOnAPoolOfOneThread) {
    setBokehQuality("2");
    const QImage photo = nearLeftPhoto(300, 200);
    for (const bool storedDepth : {true, false}) {
        SCOPED_TRACE(storedDepth ? "stored depth" : "depth estimated");
        auto refocus = [&](int threads) -> QImage {
            // Lives until the lambda returns, so the pool size holds for the whole run, including
            // the wait below.
            GlobalPoolSize pool(threads);
            auto file = storedDepth ? storedView(photo, {150, 100}) : view(photo);
            // The processor is a temporary that is destroyed at the end of this statement, while
            // its stages may still be running.
            QFuture<BokehProcessor::Outcome> bokeh =
                BokehProcessor(std::make_shared<StatusController>(), {0.25, 0.5}, 1.0f)
                    .run(file, QSize())
                    .bokehFuture;
            // Polling with a deadline turns a deadlock into a test failure, where result() would
            // block for good. Qt may also run a task that has not started on the thread waiting
            // for it, which would hide a shortage of pool threads.
            QDeadlineTimer deadline(60000);
            while (!bokeh.isFinished() && !deadline.hasExpired())
                QThread::msleep(5);
            // A timeout and a failed refocus both give a null image, which the caller asserts
            // against.
            if (!bokeh.isFinished() || !bokeh.result())
                return {};
            return bokeh.result()->image;
        };
        const QImage oneThread = refocus(1);
        ASSERT_FALSE(oneThread.isNull()) << "no refocused image on a pool of one thread";
        // The images must match exactly, so the way the blur is split over threads must not change
        // a pixel.
        EXPECT_EQ(oneThread, refocus(GlobalPoolSize::parallel()));
    }
}
} // namespace
