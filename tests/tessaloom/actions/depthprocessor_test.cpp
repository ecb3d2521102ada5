/*
 * Runs the depth pipeline on small generated photos and checks the images, blobs, progress values
 * and error texts that come out. Requests return futures, and the tests block on result(), which
 * holds either the value or an error string. The fixture supplies the views and the model folder.
 * Two tests need a process in which the model has not been loaded yet and are guarded by
 * SKIP_WHEN_MODEL_LOADED.
 */
#include "tessaloom/actions/depthprocessor.h"

#include "depth/statusrecorder.h"
#include "tessaloom/actions/pipelinefixture.h"

#include "interlacer/craftedpng.h"
#include "viewdecoder/memorybudget.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace {
class DepthProcessorTest : public PipelineFixture {};

TEST_F(DepthProcessorTest, GivesTheFittedImageItsMapAndTheBlobs) {
    struct Case {
        QSize photo;
        QSize workingSize;
        QSize image;
        QSize thumbnail;
        QSize preview;
    };
    // An empty working size keeps the photo's size. Otherwise the photo is fitted in with its
    // proportions kept, down or up: 400 x 300 into 200 x 200 gives 200 x 150, and 100 x 50 into
    // 300 x 300 gives 300 x 150. Thumbnail and preview are 80 and 2000 wide whatever the working
    // size.
    const Case cases[] = {
        {{400, 300}, QSize(), {400, 300}, {80, 60}, {2000, 1500}},
        {{400, 300}, {200, 200}, {200, 150}, {80, 60}, {2000, 1500}},
        {{100, 50}, {300, 300}, {300, 150}, {80, 40}, {2000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << " into " << c.workingSize.width());
        auto file = view(nearLeftPhoto(c.photo.width(), c.photo.height()));
        auto controller = std::make_shared<StatusController>();
        // Attached before the run, so that the first progress value is recorded too.
        StatusRecorder recorder(controller);
        // The processor goes away at once; the pipeline holds what it needs.
        const auto result = DepthProcessor(controller).run(file, c.workingSize).result();
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        EXPECT_EQ(result->image.size(), c.image);
        EXPECT_EQ(result->depth.size(), c.image);
        EXPECT_EQ(result->depth.format(), QImage::Format_Grayscale8);
        // Near is bright and far is dark. The samples lie well inside each half, at x = 50 and x =
        // 350 for a width of 400, away from the edge between them.
        EXPECT_GT(qGray(result->depth.pixel(c.image.width() / 8, c.image.height() / 2)), 230);
        EXPECT_LT(qGray(result->depth.pixel(c.image.width() * 7 / 8, c.image.height() / 2)), 25);
        EXPECT_EQ(blobSize(result->depthThumbBlob), c.thumbnail);
        EXPECT_EQ(blobSize(result->depthPreviewBlob), c.preview);
        EXPECT_EQ(recorder.values(), (std::vector<int>{10, 50, 90, 100}));
    }
}

TEST_F(DepthProcessorTest, NamesTheFileItCannotLoad) {
    const QString missing = QDir(m_models.path()).filePath("missing.jpg");
    const QString broken = QDir(m_models.path()).filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no image");
    file.close();
    // The reason is the last part of the message, after a fixed beginning and the path.
    const struct {
        QString path;
        QString reason;
    } cases[] = {{missing, "cannot open the file: No such file or directory"},
                 {broken, "it is not a JPEG, PNG or TIFF file"}};
    for (const auto& [path, reason] : cases) {
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        const auto result = DepthProcessor(controller).run(viewAt(path), QSize(200, 200)).result();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "Failed to load image: " + path + ": " + reason);
        // Loading comes before the first progress report, so a file that fails there leaves no
        // status behind.
        EXPECT_TRUE(recorder.statuses().empty());
    }
}

// A full-size read within the memory budget, whatever Qt's own limit; above
// the budget the error says why instead of only naming the file.
TEST_F(DepthProcessorTest, ReadsLargeViewsWithinTheBudgetAndNamesTheRefusal) {
    const QString huge = QDir(m_models.path()).filePath("huge.png");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header alone declares the size; at four bytes a pixel it would take about 360000 MB.
    file.write(craftedpng::bytes(300000, 300000));
    file.close();
    // The budget depends on the machine, so the expected text is put together from the value in
    // force.
    const QString megabytes = QString::number(double(MemoryBudget::bytes()) / 1e6, 'f', 0);
    const auto refused =
        DepthProcessor(std::make_shared<StatusController>()).run(viewAt(huge), QSize(200, 200)).result();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              "Failed to load image: " + huge +
                  ": it declares 300000 x 300000 pixels, which need 360004 MB, more than the " + megabytes +
                  " MB that views may use (three quarters of this machine's memory)");

    const QString large = QDir(m_models.path()).filePath("large.png");
    ASSERT_TRUE(nearLeftPhoto(1200, 900).save(large, "PNG"));
    const int limit = QImageReader::allocationLimit();
    // The limit applies to the whole process and is given in megabytes. 1200 x 900 pixels at four
    // bytes take about 4, so a read that obeyed it would fail.
    QImageReader::setAllocationLimit(1);
    const auto loaded =
        DepthProcessor(std::make_shared<StatusController>()).loadImage(viewAt(large)).result();
    // Restored after result() has waited for the load, and before the assertion, which could
    // otherwise leave the low limit to later tests.
    QImageReader::setAllocationLimit(limit);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
    EXPECT_EQ(loaded->size(), QSize(1200, 900));
}

TEST_F(DepthProcessorTest, PassesTheEstimationErrorOn) {
    auto controller = std::make_shared<StatusController>();
    // Interrupted before the start, so the outcome does not depend on timing; the photo itself
    // loads, and the error is the estimation's.
    controller->interrupt();
    const auto interrupted = DepthProcessor(controller).run(view(nearLeftPhoto(40, 30)), QSize()).result();
    ASSERT_FALSE(interrupted.has_value());
    EXPECT_EQ(interrupted.error(), "Depth estimation interrupted");
}

// Several views at once before the model is loaded: every request waits on the
// one load and every one of them gets its map.
TEST_F(DepthProcessorTest, ConcurrentFirstRequestsAllFinish) {
    SKIP_WHEN_MODEL_LOADED();
    std::vector<std::shared_ptr<FileData>> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(view(nearLeftPhoto(60 + i, 40), QString("view%1.png").arg(i)));
    // All six requests are started before the first result is awaited, so that they overlap.
    std::vector<QFuture<DepthProcessor::Outcome>> futures;
    for (const auto& file : files)
        futures.push_back(DepthProcessor(nullptr).run(file, QSize(100, 100)));
    for (std::size_t i = 0; i < futures.size(); ++i) {
        const auto result = futures[i].result();
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        // The widths 60 to 65 give fitted heights from 66 down to 61, all different, so a map
        // handed to the wrong request would show.
        EXPECT_EQ(result->depth.size(), QSize(60 + int(i), 40).scaled(100, 100, Qt::KeepAspectRatio));
    }
}

TEST_F(DepthProcessorTest, ReportsAMissingModel) {
    SKIP_WHEN_MODEL_LOADED();
    // Removed before the first request; a model already in memory would not be looked for on disk,
    // hence the skip above.
    m_models.removeModel();
    const auto result = DepthProcessor(nullptr).run(view(nearLeftPhoto(40, 30)), QSize()).result();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Depth model not found: depth_anything_v2_vits.onnx");
}
} // namespace
